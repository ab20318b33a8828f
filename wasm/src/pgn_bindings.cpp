// PGN reading and opening naming.
#include <emscripten/bind.h>

#include <string>
#include <vector>

#include "chess/openings.h"
#include "chess/pgn.h"
#include "chess/pgn_replay.h"
#include "js_value.h"
#include "records.h"

namespace pawnforge::wasm {
namespace {

using emscripten::val;
using namespace pawnforge::chess;

val readPgnGamesOf(const std::string& text) {
  Json games = Json::array();
  for (const PgnGame& game : readPgnGames(text)) games.push_back(pgnGameJson(game));
  return toJs(games);
}

// Parses every game and replays each main line: {games, plies}.
val pgnReplayCount(const std::string& text) {
  const ReplayCount count = replayPgnText(text);
  val result = val::object();
  result.set("games", static_cast<double>(count.games));
  result.set("plies", static_cast<double>(count.plies));
  return result;
}

// {eco, name} of the longest matching table row; null when none matches or the list is not
// an array of strings.
val identifyOpeningOf(const val& movesSan) {
  std::vector<std::string> moves;
  if (!stringsFromJs(movesSan, moves)) return nullValue();
  auto opening = identifyOpening(moves);
  return opening ? toJs(openingJson(*opening)) : nullValue();
}

// The same for moves played from a tree's root: null unless that root is the initial position.
val identifyOpeningFromRootOf(const val& movesSan, const std::string& rootFen) {
  std::vector<std::string> moves;
  if (!stringsFromJs(movesSan, moves)) return nullValue();
  auto opening = identifyOpeningFromRoot(rootFen, moves);
  return opening ? toJs(openingJson(*opening)) : nullValue();
}

}  // namespace

EMSCRIPTEN_BINDINGS(pawnforge_pgn) {
  using emscripten::function;
  function("readPgnGames", &readPgnGamesOf);
  function("pgnReplayCount", &pgnReplayCount);
  function("identifyOpening", &identifyOpeningOf);
  function("identifyOpening", &identifyOpeningFromRootOf);
}

}  // namespace pawnforge::wasm
