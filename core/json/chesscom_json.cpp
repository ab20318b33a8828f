#include "json/chesscom_json.h"

#include <initializer_list>
#include <string_view>

namespace pawnforge::records {
namespace {

enum class Kind { Text, Number, Texts, Color, OptionalFlag };

struct Member {
  const char* name;
  Kind kind;
  bool required = true;
};

bool hasKind(const Json& value, Kind kind) {
  switch (kind) {
    case Kind::Text:
      return value.is_string();
    case Kind::Number:
      return value.is_number();
    case Kind::Texts:
      if (!value.is_array()) return false;
      for (const auto& item : value) {
        if (!item.is_string()) return false;
      }
      return true;
    case Kind::Color:
      return value == "white" || value == "black";
    case Kind::OptionalFlag:
      return value.is_null() || value.is_boolean();
  }
  return false;
}

// The name of the first member at fault, or nothing.
const char* faultOf(const Json& json, std::initializer_list<Member> members) {
  if (!json.is_object()) return "objet";
  for (const Member& member : members) {
    auto it = json.find(member.name);
    if (it == json.end()) {
      if (member.required) return member.name;
      continue;
    }
    if (!hasKind(*it, member.kind)) return member.name;
  }
  return nullptr;
}

const char* listFault(const Json& json, const char* name, std::initializer_list<Member> members) {
  auto it = json.find(name);
  if (it == json.end() || !it->is_array()) return name;
  for (const auto& item : *it) {
    if (const char* fault = faultOf(item, members)) return fault;
  }
  return nullptr;
}

Result<Json, std::string> checked(const Json& json, const char* fault) {
  if (fault != nullptr) return fail(std::string("champ invalide : ") + fault);
  return json;
}

}  // namespace

namespace {

const std::initializer_list<Member>& recentGameMembers() {
  static const std::initializer_list<Member> members = {{"id", Kind::Text},
                                                        {"white", Kind::Text},
                                                        {"black", Kind::Text},
                                                        {"whiteRating", Kind::Number, false},
                                                        {"blackRating", Kind::Number, false},
                                                        {"resultText", Kind::Text},
                                                        {"timeClass", Kind::Text},
                                                        {"playerWon", Kind::OptionalFlag, false},
                                                        {"playerColor", Kind::Color},
                                                        {"endTime", Kind::Number},
                                                        {"pgn", Kind::Text}};
  return members;
}

}  // namespace

Result<Json, std::string> chessComProfileFromJson(const Json& json) {
  const char* fault = faultOf(json, {{"username", Kind::Text},
                                     {"avatar", Kind::Text, false},
                                     {"title", Kind::Text, false},
                                     {"country", Kind::Text, false}});
  if (fault == nullptr && json.contains("ratings")) {
    fault = faultOf(json["ratings"], {{"bullet", Kind::Number, false},
                                      {"blitz", Kind::Number, false},
                                      {"rapid", Kind::Number, false}});
    if (fault != nullptr) fault = "ratings";
  }
  if (fault == nullptr) {
    fault = listFault(json, "recentGames", recentGameMembers());
  }
  return checked(json, fault);
}

Result<Json, std::string> scanReportFromJson(const Json& json) {
  const char* fault = faultOf(json, {{"gamesAnalyzed", Kind::Number},
                                     {"overallWinRatePct", Kind::Number},
                                     {"overallAccuracy", Kind::Number},
                                     {"coachSynthesis", Kind::Text, false},
                                     {"trainingPriorities", Kind::Texts}});
  for (const char* phases : {"phaseAccuracy", "phaseBlunders"}) {
    if (fault != nullptr) break;
    if (!json.contains(phases) ||
        faultOf(json[phases], {{"opening", Kind::Number}, {"middlegame", Kind::Number}, {"endgame", Kind::Number}})) {
      fault = phases;
    }
  }
  for (const char* openings : {"bestOpenings", "weakestOpenings"}) {
    if (fault != nullptr) break;
    fault = listFault(json, openings,
                      {{"eco", Kind::Text}, {"name", Kind::Text}, {"games", Kind::Number}, {"winRatePct", Kind::Number}});
  }
  if (fault == nullptr && (!json.contains("timeManagement") ||
                           faultOf(json["timeManagement"], {{"impulsiveBlunders", Kind::Number},
                                                            {"timeTroubleBlunders", Kind::Number}}))) {
    fault = "timeManagement";
  }
  if (fault == nullptr) {
    fault = listFault(json, "criticalBlunders",
                      {{"gameLabel", Kind::Text},
                       {"moveNumber", Kind::Number},
                       {"playedSan", Kind::Text},
                       {"evalDropPawns", Kind::Number},
                       {"fenBefore", Kind::Text},
                       {"bestUci", Kind::Text},
                       {"playerColor", Kind::Color}});
  }
  return checked(json, fault);
}

Result<library::RecentGame, std::string> recentGameFromJson(const Json& json) {
  if (const char* fault = faultOf(json, recentGameMembers())) return fail(std::string("champ invalide : ") + fault);
  library::RecentGame game;
  game.id = json["id"].get<std::string>();
  game.white = json["white"].get<std::string>();
  game.black = json["black"].get<std::string>();
  if (json.contains("whiteRating")) game.whiteRating = json["whiteRating"].get<double>();
  if (json.contains("blackRating")) game.blackRating = json["blackRating"].get<double>();
  game.resultText = json["resultText"].get<std::string>();
  game.timeClass = json["timeClass"].get<std::string>();
  if (json.contains("playerWon") && json["playerWon"].is_boolean()) game.playerWon = json["playerWon"].get<bool>();
  game.playerColor = json["playerColor"].get<std::string>();
  game.endTime = json["endTime"].get<double>();
  game.pgn = json["pgn"].get<std::string>();
  return game;
}

}  // namespace pawnforge::records
