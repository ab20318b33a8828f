// Operations on one position given as FEN text. Each call re-reads its FEN: positions never
// cross into JavaScript, only their FEN.
#include <emscripten/bind.h>

#include <string>

#include "chess/fen.h"
#include "chess/notation.h"
#include "chess/rules.h"
#include "js_value.h"
#include "records.h"

namespace pawnforge::wasm {
namespace {

using emscripten::val;
using namespace pawnforge::chess;

// The position, or the French message of the failure as {error}.
template <class OnPosition>
val withPosition(const std::string& fen, OnPosition onPosition) {
  auto pos = positionFromFen(fen);
  if (!pos) return errorValue(pos.error());
  return onPosition(*pos);
}

val normalizeFen(const std::string& fen) {
  return withPosition(fen, [](const Position& pos) { return val(writeFen(pos)); });
}

val validateFen(const std::string& fen) {
  auto pos = positionFromFen(fen);
  return pos ? nullValue() : val(pos.error());
}

val legalDestinationsOf(const std::string& fen) {
  return withPosition(fen, [](const Position& pos) { return toJs(destinationsJson(legalDestinations(pos))); });
}

val legalMovesOf(const std::string& fen) {
  return withPosition(fen, [](const Position& pos) {
    MoveList moves;
    pos.legalMoves(moves);
    Json list = Json::array();
    for (const Move& move : moves) list.push_back(writeUciMove(move));
    return toJs(list);
  });
}

val positionStatus(const std::string& fen) {
  return withPosition(fen, [](const Position& pos) { return toJs(statusJson(statusOf(pos))); });
}

val materialBalanceOf(const std::string& fen) {
  auto balance = materialBalance(fen);
  return balance ? toJs(materialBalanceJson(*balance)) : errorValue(balance.error());
}

bool isPromotion(const std::string& fen, const std::string& from, const std::string& to) {
  return isPromotionMove(fen, from, to);
}

// UCI text of the one legal move the SAN describes (castling as king onto rook), else null.
val sanToUci(const std::string& fen, const std::string& san) {
  return withPosition(fen, [&](const Position& pos) {
    auto move = readSan(pos, san);
    return move ? val(writeUciMove(*move)) : nullValue();
  });
}

// SAN of a legal UCI move (either castling form), else null.
val uciToSan(const std::string& fen, const std::string& uci) {
  return withPosition(fen, [&](const Position& pos) {
    auto move = readUciMove(uci);
    if (!move || !pos.isLegal(*move)) return nullValue();
    return val(writeSan(pos, *move));
  });
}

constexpr int kMaxPerftDepth = 12;

val perftOf(const std::string& fen, int depth) {
  if (depth < 0 || depth > kMaxPerftDepth) return errorValue("Profondeur invalide : " + std::to_string(depth));
  return withPosition(fen, [depth](const Position& pos) { return val(static_cast<double>(pos.perft(depth))); });
}

}  // namespace

EMSCRIPTEN_BINDINGS(pawnforge_position) {
  using emscripten::function;
  emscripten::constant("startingFen", std::string(kStartingFen));
  function("normalizeFen", &normalizeFen);
  function("validateFen", &validateFen);
  function("legalDestinations", &legalDestinationsOf);
  function("legalMoves", &legalMovesOf);
  function("positionStatus", &positionStatus);
  function("materialBalance", &materialBalanceOf);
  function("isPromotionMove", &isPromotion);
  function("sanToUci", &sanToUci);
  function("uciToSan", &uciToSan);
  function("perft", &perftOf);
}

}  // namespace pawnforge::wasm
