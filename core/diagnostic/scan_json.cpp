// The scan report as the page reads it; percentages and pawns are already rounded to a tenth.
#include "diagnostic/scan.h"
#include "json/records_json.h"

namespace pawnforge::diagnostic {

namespace {

using records::Json;

// Produces one object per opening with the keys eco, name, games and winRatePct, in the vector's
// order; an empty vector gives an empty JSON array, not null.
Json openingsJson(const std::vector<OpeningFigures>& openings) {
  Json list = Json::array();
  for (const auto& o : openings) {
    list.push_back(Json{{"eco", o.eco}, {"name", o.name}, {"games", o.games}, {"winRatePct", o.winRatePct}});
  }
  return list;
}

}  // namespace

// Builds the report as one JSON object and returns it as text. Every field except coachSynthesis
// is always written, so a reader can rely on those keys being present.
std::string scanReportJson(const ScanReport& r) {
  Json json = Json::object();
  json["username"] = r.username;
  json["gamesAnalyzed"] = r.gamesAnalyzed;
  json["skippedVariants"] = r.skippedVariants;
  json["overallWinRatePct"] = r.overallWinRatePct;
  json["overallAccuracy"] = r.overallAccuracy;
  // When there is no synthesis, the key is left out entirely rather than set to null, so a reader
  // must treat a missing coachSynthesis as "none yet".
  if (r.coachSynthesis) json["coachSynthesis"] = *r.coachSynthesis;
  json["trainingPriorities"] = r.trainingPriorities;
  // Accuracy, blunder counts and move counts per phase share the same three keys, so the page can
  // read a phase across all three objects.
  json["phaseAccuracy"] = Json{{"opening", r.phaseAccuracy.opening},
                               {"middlegame", r.phaseAccuracy.middlegame},
                               {"endgame", r.phaseAccuracy.endgame}};
  json["phaseBlunders"] = Json{{"opening", r.phaseBlunders.opening},
                               {"middlegame", r.phaseBlunders.middlegame},
                               {"endgame", r.phaseBlunders.endgame}};
  // How many of the player's moves each phase holds: a phase without any keeps accuracy 100.
  json["phaseMoves"] = Json{{"opening", r.phaseMoves.opening},
                            {"middlegame", r.phaseMoves.middlegame},
                            {"endgame", r.phaseMoves.endgame}};
  json["bestOpenings"] = openingsJson(r.bestOpenings);
  json["weakestOpenings"] = openingsJson(r.weakestOpenings);
  // The two time-related blunder counts are grouped under one object.
  json["timeManagement"] = Json{{"impulsiveBlunders", r.impulsiveBlunders},
                                {"timeTroubleBlunders", r.timeTroubleBlunders}};
  // One object per critical blunder, kept in the report's order, with the position before the move
  // and the best move, so the page can replay it.
  Json blunders = Json::array();
  for (const auto& b : r.criticalBlunders) {
    blunders.push_back(Json{{"gameLabel", b.gameLabel},
                            {"gameId", b.gameId},
                            {"moveNumber", b.moveNumber},
                            {"playedSan", b.playedSan},
                            {"evalDropPawns", b.evalDropPawns},
                            {"fenBefore", b.fenBefore},
                            {"bestUci", b.bestUci},
                            {"playerColor", b.playerColor}});
  }
  json["criticalBlunders"] = std::move(blunders);
  // Writes compact text on one line (indent -1). Non-ASCII stays as UTF-8 rather than being
  // escaped, and invalid UTF-8 in any string is replaced instead of throwing.
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace pawnforge::diagnostic
