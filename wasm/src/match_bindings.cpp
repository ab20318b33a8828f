// The steps of a timed game (moves, flag, takeback, resignation) and the judge of a position's
// end, for the bot match and the board screens. The state crosses as JSON; the tree is the
// page's GameTree object, changed in place.
#include <emscripten/bind.h>

#include <cmath>
#include <string>

#include "analysis_records.h"
#include "game_tree_object.h"
#include "json/match_json.h"

namespace pawnforge::wasm {
namespace {

using emscripten::val;

match::Millis millis(double value) { return std::isfinite(value) ? std::llround(value) : 0; }

template <class OnState>
val withState(const val& stateValue, OnState onState) {
  auto state = records::matchStateFromJson(jsonFromJs(stateValue));
  if (!state) return errorValue("État de partie invalide : " + state.error());
  return onState(*state);
}

val stateValue(const match::MatchState& state) { return toJs(records::toJson(state)); }

val startMatch(int initialSeconds, int incrementSeconds, double now) {
  return stateValue(match::startMatch(initialSeconds, incrementSeconds, millis(now)));
}

// {node, state}: `node` is the move played, or null when it was not (see the state's end).
val playMatchMove(GameTreeObject& tree, const val& state, const std::string& uci, double now) {
  return withState(state, [&](const match::MatchState& current) {
    auto step = match::playMove(tree.tree(), current, uci, millis(now));
    Json out = Json::object();
    out["node"] = step.node ? nodeJson(*step.node) : Json(nullptr);
    out["state"] = records::toJson(step.state);
    return toJs(out);
  });
}

val judgeMatchClock(GameTreeObject& tree, const val& state, double now) {
  return withState(state, [&](const match::MatchState& current) {
    return stateValue(match::judgeClock(tree.tree(), current, millis(now)));
  });
}

val takeBackMatch(GameTreeObject& tree, const val& state, const std::string& player, double now) {
  auto colour = chess::parseColor(player);
  if (!colour) return errorValue("Couleur invalide : " + player);
  return withState(state, [&](const match::MatchState& current) {
    return stateValue(match::takeBack(tree.tree(), current, *colour, millis(now)));
  });
}

val resignMatch(GameTreeObject& tree, const val& state, const std::string& player, double now) {
  auto colour = chess::parseColor(player);
  if (!colour) return errorValue("Couleur invalide : " + player);
  return withState(state, [&](const match::MatchState& current) {
    return stateValue(match::resign(tree.tree(), current, *colour, millis(now)));
  });
}

// The side whose clock runs, or null (also for an unreadable state).
val matchRunningSide(GameTreeObject& tree, const val& stateValue) {
  auto state = records::matchStateFromJson(jsonFromJs(stateValue));
  auto side = state ? match::runningSide(tree.tree(), *state) : std::nullopt;
  return side ? val(std::string(chess::colorName(*side))) : nullValue();
}

// Milliseconds until the running side's flag falls, or null when no clock runs.
val matchUntilFlag(GameTreeObject& tree, const val& stateValue, double now) {
  auto state = records::matchStateFromJson(jsonFromJs(stateValue));
  if (!state) return nullValue();
  auto left = match::untilFlag(state->clocks, match::runningSide(tree.tree(), *state), millis(now));
  return left ? val(static_cast<double>(*left)) : nullValue();
}

double clockRemainingAt(double baseMs, double baseAt, bool running, double now) {
  return static_cast<double>(match::remainingAt(millis(baseMs), millis(baseAt), running, millis(now)));
}

// {reason, winner, text} when the current position ends the game, else null.
val judgePosition(GameTreeObject& tree) {
  auto end = match::judgePosition(tree.tree());
  return end ? toJs(records::toJson(*end)) : nullValue();
}

// "win", "loss" or "draw" for `player`, or null for an unreadable end or colour.
val playerResult(const val& endValue, const std::string& player) {
  auto end = records::gameEndFromJson(jsonFromJs(endValue));
  auto colour = chess::parseColor(player);
  if (!end || !colour) return nullValue();
  return val(std::string(match::playerResult(*end, *colour)));
}

}  // namespace

EMSCRIPTEN_BINDINGS(pawnforge_match) {
  emscripten::function("startMatch", &startMatch);
  emscripten::function("playMatchMove", &playMatchMove);
  emscripten::function("judgeMatchClock", &judgeMatchClock);
  emscripten::function("takeBackMatch", &takeBackMatch);
  emscripten::function("resignMatch", &resignMatch);
  emscripten::function("matchRunningSide", &matchRunningSide);
  emscripten::function("matchUntilFlag", &matchUntilFlag);
  emscripten::function("clockRemainingAt", &clockRemainingAt);
  emscripten::function("judgePosition", &judgePosition);
  emscripten::function("playerResult", &playerResult);
}

}  // namespace pawnforge::wasm
