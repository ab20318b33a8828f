/*
 * Converts a timed game's state to and from JSON. The writers put an unset clock or an unfinished
 * game as null, and write an end's winner as a colour name or "draw". The readers check members in
 * a fixed order and fail with the bare name of the first bad field. matchStateFromJson hands
 * `clocks` and `end` to clockStateFromJson and gameEndFromJson and passes their error text on
 * unchanged.
 */
#include "json/match_json.h"

namespace pawnforge::records {
namespace {

Json millisOrNull(const std::optional<match::Millis>& value) { return value ? Json(*value) : Json(nullptr); }

// A whole number of milliseconds; JavaScript numbers arrive as integers or as whole doubles.
bool readMillis(const Json& value, match::Millis& out) {
  if (value.is_number_integer()) {
    out = value.get<match::Millis>();
    return true;
  }
  if (value.is_number_float()) {
    const double d = value.get<double>();
    // The bounds stay below 2^53, so every accepted double holds an exact integer. The cast drops
    // any fraction toward zero, so 1500.7 is read as 1500.
    if (!(d >= -9.0e15 && d <= 9.0e15)) return false;  // also refuses NaN
    out = static_cast<match::Millis>(d);
    return true;
  }
  return false;
}

}  // namespace

Json toJson(const match::ClockState& clocks) {
  return Json{{"whiteMs", millisOrNull(clocks.whiteMs)},
              {"blackMs", millisOrNull(clocks.blackMs)},
              {"syncedAt", clocks.syncedAt}};
}

Json toJson(const match::GameEnd& end) {
  return Json{{"reason", match::reasonName(end.reason)},
              {"winner", end.winner ? std::string(chess::colorName(*end.winner)) : std::string("draw")},
              {"text", match::resultText(end)}};
}

Json toJson(const match::MatchState& state) {
  return Json{{"clocks", toJson(state.clocks)},
              {"incrementSeconds", state.incrementSeconds},
              {"end", state.end ? toJson(*state.end) : Json(nullptr)}};
}

Result<match::ClockState, std::string> clockStateFromJson(const Json& json) {
  if (!json.is_object()) return fail(std::string("clocks"));
  match::ClockState clocks;
  for (const char* side : {"whiteMs", "blackMs"}) {
    auto found = json.find(side);
    // An absent or null side leaves that clock unset rather than failing.
    if (found == json.end() || found->is_null()) continue;
    match::Millis ms = 0;
    if (!readMillis(*found, ms)) return fail(std::string(side));
    (side[0] == 'w' ? clocks.whiteMs : clocks.blackMs) = ms;
  }
  auto synced = json.find("syncedAt");
  // `syncedAt` is required, and readMillis refuses null, so null fails here too.
  if (synced == json.end() || !readMillis(*synced, clocks.syncedAt)) return fail(std::string("syncedAt"));
  return clocks;
}

Result<match::GameEnd, std::string> gameEndFromJson(const Json& json) {
  if (!json.is_object()) return fail(std::string("end"));
  auto reason = json.find("reason");
  // A reason that is missing, not a string, or unknown to parseReason all fail alike with
  // "reason".
  auto parsed = reason != json.end() && reason->is_string() ? match::parseReason(reason->get<std::string>())
                                                              : std::nullopt;
  if (!parsed) return fail(std::string("reason"));
  // The winner starts empty, which is how a draw is held.
  match::GameEnd end{*parsed, std::nullopt};
  auto winner = json.find("winner");
  if (winner == json.end() || !winner->is_string()) return fail(std::string("winner"));
  const auto text = winner->get<std::string>();
  // "draw" keeps the winner empty. Any other text must be a colour that parseColor accepts.
  if (text != "draw") {
    auto colour = chess::parseColor(text);
    if (!colour) return fail(std::string("winner"));
    end.winner = *colour;
  }
  return end;
}

Result<match::MatchState, std::string> matchStateFromJson(const Json& json) {
  if (!json.is_object()) return fail(std::string("state"));
  match::MatchState state;
  // A missing `clocks` arrives as a null Json, which clockStateFromJson refuses with "clocks".
  auto clocks = clockStateFromJson(json.value("clocks", Json()));
  if (!clocks) return fail(clocks.error());
  state.clocks = *clocks;
  auto increment = json.find("incrementSeconds");
  // Unlike the clock readings, the increment must be a JSON integer, so 2.0 is refused.
  if (increment == json.end() || !increment->is_number_integer()) return fail(std::string("incrementSeconds"));
  state.incrementSeconds = increment->get<int>();
  auto end = json.find("end");
  // An absent or null `end` leaves state.end empty, meaning the game is still running.
  if (end != json.end() && !end->is_null()) {
    auto read = gameEndFromJson(*end);
    if (!read) return fail(read.error());
    state.end = *read;
  }
  return state;
}

}  // namespace pawnforge::records
