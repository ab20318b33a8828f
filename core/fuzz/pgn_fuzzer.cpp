// PGN: any text reads without crashing or hanging; the main line a tree loads, written with
// toPgn, loads back into the same root and main line.
#include <cstdint>
#include <string>
#include <vector>

#include "chess/game_tree.h"
#include "chess/pgn.h"
#include "chess/utf8.h"
#include "fuzz_support.h"

using namespace pawnforge::chess;
using pawnforge::fuzz::failRoundTrip;

namespace {

std::vector<std::string> mainLineUci(const GameTree& tree) {
  std::vector<std::string> moves;
  for (const GameNode* node : tree.getMainlineNodes()) moves.push_back(node->uci.value_or(""));
  return moves;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = pawnforge::fuzz::asText(data, size);
  for (const PgnGame& game : readPgnGames(text, 0, PgnComments::Keep)) {
    // Comments line up with the moves they follow, and are safe to hand on.
    if (!game.comments.empty() && game.comments.size() != game.moves.size()) {
      failRoundTrip("comments not aligned with moves", text);
    }
    for (const auto& comment : game.comments) {
      if (toValidUtf8(comment) != comment) failRoundTrip("comment not valid UTF-8", comment);
    }
  }

  auto tree = GameTree::create();
  auto loaded = tree->loadPgnMoves(text);
  if (!loaded) return 0;  // a FEN tag naming an illegal position
  const std::string pgn = tree->toPgn();

  auto reloaded = GameTree::create();
  auto again = reloaded->loadPgnMoves(pgn);
  if (!again) failRoundTrip("toPgn output does not load", pgn);
  if (*again != *loaded) failRoundTrip("toPgn output loads a different number of moves", pgn);
  // A tree without moves writes "*" alone, so its root survives only with at least one move.
  if (*loaded > 0 && reloaded->root().fen != tree->root().fen) failRoundTrip("toPgn output loads another root", pgn);
  if (mainLineUci(*reloaded) != mainLineUci(*tree)) failRoundTrip("toPgn output loads another main line", pgn);
  if (reloaded->toPgn() != pgn) failRoundTrip("toPgn is not stable", pgn);
  return 0;
}
