// The JSON forms of a timed game's state: {clocks: {whiteMs, blackMs, syncedAt},
// incrementSeconds, end: null | {reason, winner, text}}, with `winner` "draw" for a draw.
#pragma once

#include <string>

#include "chess/result.h"
#include "json/records_json.h"
#include "match/match_steps.h"

namespace pawnforge::records {

Json toJson(const match::ClockState& clocks);
Json toJson(const match::GameEnd& end);
Json toJson(const match::MatchState& state);

// The error text names the first field at fault. An end's `text` is not read: it follows from
// the reason and the winner.
Result<match::ClockState, std::string> clockStateFromJson(const Json& json);
Result<match::GameEnd, std::string> gameEndFromJson(const Json& json);
Result<match::MatchState, std::string> matchStateFromJson(const Json& json);

}  // namespace pawnforge::records
