// GameTree: a fuzzed sequence of moves (SAN or UCI) and cursor steps keeps the tree sound: every
// child points back to its parent one ply deeper with a legal position, no node has two children
// for one move (castling in either form is one move), and toPgn loads back the same main line.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "chess/game_tree.h"
#include "chess/notation.h"
#include "chess/rules.h"
#include "fuzz_support.h"

using namespace pawnforge::chess;
using pawnforge::fuzz::failRoundTrip;

namespace {

void apply(GameTree& tree, std::string_view token) {
  if (token == "<") tree.goBack();
  else if (token == ">") tree.goForward();
  else if (token == ">>") tree.goForward(1);
  else if (token == "^") tree.goToStart();
  else if (token == "$") tree.goToEnd();
  else if (token == "~") tree.setChildren(tree.currentId(), {});
  else if (!tree.playUci(token)) tree.playSan(token);
}

void checkTree(const GameTree& tree) {
  if (!tree.getNode(tree.currentId())) failRoundTrip("cursor on a missing node", tree.currentId());
  for (const auto& [id, node] : tree.nodes()) {
    auto pos = tryPositionFromFen(node.fen);
    if (!pos) failRoundTrip("node with an illegal position", node.fen);
    std::set<std::string> moves;
    for (const std::string& childId : node.children) {
      const GameNode* child = tree.getNode(childId);
      if (!child || child->parentId != id || child->ply != node.ply + 1) failRoundTrip("child not linked to its parent", childId);
      auto move = readUciMove(child->uci.value_or(""));
      auto played = move ? pos->normalize(*move) : std::nullopt;
      if (!played) failRoundTrip("child move not legal in its parent", child->uci.value_or(""));
      if (!moves.insert(writeUciMove(*played)).second) failRoundTrip("two children for one move", child->uci.value_or(""));
    }
  }
}

std::vector<std::string> mainLineSan(const GameTree& tree) {
  std::vector<std::string> moves;
  for (const GameNode* node : tree.getMainlineNodes()) moves.push_back(node->san.value_or(""));
  return moves;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto [start, text] = pawnforge::fuzz::splitPositionAndText(pawnforge::fuzz::asText(data, size));
  auto tree = GameTree::create(writeFen(start));
  if (!tree) failRoundTrip("tree refuses a legal FEN", writeFen(start));
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find(' ', begin);
    if (end == std::string_view::npos) end = text.size();
    if (end > begin) apply(*tree, text.substr(begin, end - begin));
    begin = end + 1;
  }
  checkTree(*tree);

  const std::string pgn = tree->toPgn();
  auto reloaded = GameTree::create();
  auto loaded = reloaded->loadPgnMoves(pgn);
  if (!loaded || mainLineSan(*reloaded) != mainLineSan(*tree)) failRoundTrip("toPgn does not load back", pgn);
  return 0;
}
