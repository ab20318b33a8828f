/*
 * Converts the analysis, bot and review records to JSON and reads them back. The writers build
 * each object member by member and put empty optionals as null, except review headers, which leave
 * them out. The readers are built from the field helpers in the first anonymous namespace and
 * check members in a fixed order. On the first failure they return "champ invalide : " plus the
 * field name. Nested readers pass the inner error on unchanged, so the text always names the
 * innermost bad field.
 */
#include "json/records_json.h"

#include <cmath>
#include <limits>

#include "analysis/evaluation.h"

namespace pawnforge::records {

using chess::Color;

namespace {

// An empty optional becomes JSON null, otherwise its value.
template <class T>
Json optional(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

std::string colorText(Color c) { return std::string(chess::colorName(c)); }

// Field readers: each answers an error text naming the field when it is missing or mistyped.
std::string wrong(const char* field) { return std::string("champ invalide : ") + field; }

// When the member is absent or null, the result is `!required` and `out` is left untouched.
// Callers rely on this to keep defaults they set beforehand. A member of the wrong type fails even
// when it is optional.
bool readString(const Json& json, const char* field, std::string& out, bool required = true) {
  auto it = json.find(field);
  if (it == json.end() || it->is_null()) return !required;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

// Only JSON integers are taken, so 3.0 is refused. The value must fit in 32 bits, so 3000000000
// fails.
bool readInt(const Json& json, const char* field, int& out, bool required = true) {
  auto it = json.find(field);
  if (it == json.end() || it->is_null()) return !required;
  if (!it->is_number_integer()) return false;
  auto value = it->get<std::int64_t>();
  if (value < INT32_MIN || value > INT32_MAX) return false;
  out = static_cast<int>(value);
  return true;
}

// An absent or null member resets `out`, so "mateWhite": null reads as no mate rather than keeping
// an earlier value.
bool readOptionalInt(const Json& json, const char* field, std::optional<int>& out) {
  auto it = json.find(field);
  if (it == json.end() || it->is_null()) {
    out.reset();
    return true;
  }
  int value = 0;
  if (!readInt(json, field, value)) return false;
  out = value;
  return true;
}

// `out` is cleared only once an array is seen. A non-string item stops the read with `out` partly
// filled.
bool readStrings(const Json& json, const char* field, std::vector<std::string>& out, bool required = true) {
  auto it = json.find(field);
  if (it == json.end() || it->is_null()) return !required;
  if (!it->is_array()) return false;
  out.clear();
  for (const auto& item : *it) {
    if (!item.is_string()) return false;
    out.push_back(item.get<std::string>());
  }
  return true;
}

// Always required, and null fails. Integers and doubles are both accepted. The range is inclusive
// and NaN fails both comparisons.
bool readNumber(const Json& json, const char* field, double& out, double min, double max) {
  auto it = json.find(field);
  if (it == json.end() || !it->is_number()) return false;
  const double value = it->get<double>();
  if (!(value >= min && value <= max)) return false;  // also NaN
  out = value;
  return true;
}

// Required. Which texts count as colours is up to parseColor.
bool readColor(const Json& json, const char* field, Color& out) {
  std::string text;
  if (!readString(json, field, text)) return false;
  auto color = chess::parseColor(text);
  if (!color) return false;
  out = *color;
  return true;
}

}  // namespace

Json toJson(const chess::OpeningName& opening) { return Json{{"eco", opening.eco}, {"name", opening.name}}; }

Json toJson(const std::optional<chess::OpeningName>& opening) { return opening ? toJson(*opening) : Json(nullptr); }

Json toJson(const analysis::Evaluation& e) {
  // mateWhite is null when there is no forced mate.
  return Json{{"evalCpWhite", e.evalCpWhite}, {"mateWhite", optional(e.mateWhite)}, {"winPercentWhite", e.winPercentWhite}};
}

Json toJson(const analysis::EngineLine& line) {
  return Json{{"multipv", line.multipv},   {"evalCpWhite", line.evalCpWhite}, {"mateWhite", optional(line.mateWhite)},
              {"bestUci", line.bestUci},   {"bestSan", line.bestSan},         {"pvUci", line.pvUci},
              {"pvSan", line.pvSan}};
}

// Lines are written in their stored order, and the turn as a colour name.
Json toJson(const analysis::LineAnalysis& analysis) {
  Json lines = Json::array();
  for (const auto& line : analysis.lines) lines.push_back(toJson(line));
  return Json{{"turn", colorText(analysis.turn)}, {"lines", lines}};
}

Json toJson(const analysis::AnalysisResult& r) {
  Json lines = Json::array();
  for (const auto& line : r.lines) lines.push_back(toJson(line));
  return Json{{"fen", r.fen},
              {"turn", colorText(r.turn)},
              {"evalCpWhite", r.evalCpWhite},
              {"mateWhite", optional(r.mateWhite)},
              {"winPercentWhite", r.winPercentWhite},
              {"opening", toJson(r.opening)},
              {"lines", lines}};
}

Json toJson(const analysis::SideSummary& s) {
  return Json{{"accuracy", s.accuracy}, {"best", s.best},         {"good", s.good},
              {"inaccuracy", s.inaccuracy}, {"mistake", s.mistake}, {"blunder", s.blunder}};
}

Json toJson(const analysis::ClassificationStyle& s) {
  return Json{{"key", s.key}, {"label", s.label}, {"border", s.border}, {"background", s.background}, {"dot", s.dot}};
}

Json toJson(const analysis::ReviewHeaders& h) {
  // white and black are always written.
  Json json{{"white", h.white}, {"black", h.black}};
  // Optional members are left out when absent, as the record defines them.
  if (h.whiteElo) json["whiteElo"] = *h.whiteElo;
  if (h.blackElo) json["blackElo"] = *h.blackElo;
  if (h.result) json["result"] = *h.result;
  if (h.date) json["date"] = *h.date;
  return json;
}

Json toJson(const analysis::ReviewedMove& m) {
  return Json{{"ply", m.ply},
              {"mover", colorText(m.mover)},
              {"san", m.san},
              {"uci", m.uci},
              {"fenBefore", m.fenBefore},
              {"fenAfter", m.fenAfter},
              {"evalCpWhite", m.evalCpWhite},
              {"mateWhite", optional(m.mateWhite)},
              {"winPercentWhite", m.winPercentWhite},
              {"accuracy", m.accuracy},
              {"classification", m.classification},
              {"bestSan", m.bestSan},
              {"bestUci", m.bestUci},
              {"playedText", m.playedText},
              {"bestText", m.bestText},
              {"commentFr", m.commentFr}};
}

Json toJson(const analysis::GameReview& review) {
  Json plies = Json::array();
  for (const auto& m : review.plies) plies.push_back(toJson(m));
  return Json{{"headers", toJson(review.headers)},
              {"opening", toJson(review.opening)},
              {"whiteSummary", toJson(review.whiteSummary)},
              {"blackSummary", toJson(review.blackSummary)},
              {"plies", plies}};
}

Json toJson(const bots::BotMove& m) {
  return Json{{"uci", m.uci}, {"san", m.san}, {"evalCpWhite", m.evalCpWhite}, {"source", m.source},
              {"flavorLine", m.flavorLine}};
}

Json toJson(const bots::Playstyle& p) {
  return Json{{"id", p.id},
              {"label", p.label},
              {"emoji", p.emoji},
              {"tagline", p.tagline},
              {"contempt", p.contempt},
              {"weights",
               Json{{"kingAttack", p.weights.kingAttack},
                    {"solidity", p.weights.solidity},
                    {"tacticalTension", p.weights.tacticalTension},
                    {"simplification", p.weights.simplification}}}};
}

Json toJson(const bots::BotPlan& plan) {
  // The fields of plan.ask are written at the top level beside the book move. bbotPlanFromJson
  // reads them back from there.
  return Json{{"fen", plan.ask.fen},
              {"depth", plan.ask.depth},
              {"multipv", plan.ask.multipv},
              {"bookUci", optional(plan.bookUci)},
              {"bookSan", optional(plan.bookSan)}};
}

Json toJson(const analysis::ReviewPlan& plan) {
  Json plies = Json::array();
  for (const auto& p : plan.plies) plies.push_back(Json{{"san", p.san}, {"uci", p.uci}});
  // `fens` is written as a plain array of strings.
  return Json{{"headers", toJson(plan.headers)}, {"opening", toJson(plan.opening)}, {"plies", plies}, {"fens", plan.fens}};
}

// Looser than engineLineFromJson. Here mateWhite may be absent and the two pv arrays may be
// absent, leaving them empty. The bestUci and bestSan strings are required in both.
Result<analysis::LineAnalysis, std::string> lineAnalysisFromJson(const Json& json) {
  if (!json.is_object()) return fail(wrong("analyse"));
  analysis::LineAnalysis analysis;
  if (!readColor(json, "turn", analysis.turn)) return fail(wrong("turn"));
  auto lines = json.find("lines");
  if (lines == json.end() || !lines->is_array()) return fail(wrong("lines"));
  for (const auto& item : *lines) {
    if (!item.is_object()) return fail(wrong("lines"));
    analysis::EngineLine line;
    if (!readInt(item, "multipv", line.multipv)) return fail(wrong("multipv"));
    if (!readInt(item, "evalCpWhite", line.evalCpWhite)) return fail(wrong("evalCpWhite"));
    if (!readOptionalInt(item, "mateWhite", line.mateWhite)) return fail(wrong("mateWhite"));
    if (!readString(item, "bestUci", line.bestUci)) return fail(wrong("bestUci"));
    if (!readString(item, "bestSan", line.bestSan)) return fail(wrong("bestSan"));
    if (!readStrings(item, "pvUci", line.pvUci, false)) return fail(wrong("pvUci"));
    if (!readStrings(item, "pvSan", line.pvSan, false)) return fail(wrong("pvSan"));
    analysis.lines.push_back(std::move(line));
  }
  return analysis;
}

Result<analysis::AnalysisRequest, std::string> analysisRequestFromJson(const Json& json) {
  if (!json.is_object()) return fail(wrong("requête"));
  analysis::AnalysisRequest request;
  if (!readString(json, "fen", request.fen)) return fail(wrong("fen"));
  // An absent depth or multipv keeps the value AnalysisRequest starts with.
  if (!readInt(json, "depth", request.depth, false)) return fail(wrong("depth"));
  if (!readInt(json, "multipv", request.multipv, false)) return fail(wrong("multipv"));
  // movesSan is assigned only when it is present and not null, otherwise the request's own value
  // stays.
  if (json.contains("movesSan") && !json["movesSan"].is_null()) {
    std::vector<std::string> moves;
    if (!readStrings(json, "movesSan", moves)) return fail(wrong("movesSan"));
    request.movesSan = std::move(moves);
  }
  return request;
}

// engine and playstyle are optional and keep their defaults. elo is required. adaptive, when
// present, must be a real boolean, not 0 or 1.
Result<bots::BotConfig, std::string> botConfigFromJson(const Json& json) {
  if (!json.is_object()) return fail(wrong("bot"));
  bots::BotConfig config;
  if (!readString(json, "engine", config.engine, false)) return fail(wrong("engine"));
  if (!readInt(json, "elo", config.elo)) return fail(wrong("elo"));
  if (auto it = json.find("adaptive"); it != json.end() && !it->is_null()) {
    if (!it->is_boolean()) return fail(wrong("adaptive"));
    config.adaptive = it->get<bool>();
  }
  if (!readString(json, "playstyle", config.playstyle, false)) return fail(wrong("playstyle"));
  return config;
}

Result<bots::BotMoveRequest, std::string> botMoveRequestFromJson(const Json& json) {
  if (!json.is_object()) return fail(wrong("requête"));
  bots::BotMoveRequest request;
  if (!readString(json, "fen", request.fen)) return fail(wrong("fen"));
  if (!readStrings(json, "movesSan", request.movesSan, false)) return fail(wrong("movesSan"));
  auto bot = json.find("bot");
  // bot must be present. A null bot is then refused by botConfigFromJson with "bot", and its
  // errors come back as they are.
  if (bot == json.end()) return fail(wrong("bot"));
  auto config = botConfigFromJson(*bot);
  if (!config) return fail(config.error());
  request.bot = *config;
  return request;
}

Result<bots::BotPlan, std::string> botPlanFromJson(const Json& json) {
  if (!json.is_object()) return fail(wrong("plan"));
  bots::BotPlan plan;
  if (!readString(json, "fen", plan.ask.fen)) return fail(wrong("fen"));
  if (!readInt(json, "depth", plan.ask.depth)) return fail(wrong("depth"));
  if (!readInt(json, "multipv", plan.ask.multipv)) return fail(wrong("multipv"));
  std::string text;
  // `text` is shared by both book members. Each member is assigned only when present and not null,
  // so a lone bookSan never picks up the bookUci text.
  if (json.contains("bookUci") && !json["bookUci"].is_null()) {
    if (!readString(json, "bookUci", text)) return fail(wrong("bookUci"));
    plan.bookUci = text;
  }
  if (json.contains("bookSan") && !json["bookSan"].is_null()) {
    if (!readString(json, "bookSan", text)) return fail(wrong("bookSan"));
    plan.bookSan = text;
  }
  return plan;
}

Result<analysis::ReviewPlan, std::string> reviewPlanFromJson(const Json& json) {
  if (!json.is_object()) return fail(wrong("plan"));
  analysis::ReviewPlan plan;
  // A missing headers member becomes an empty object, so the failure reported is "white", not
  // "headers".
  const Json& headers = json.value("headers", Json::object());
  if (!headers.is_object()) return fail(wrong("headers"));
  if (!readString(headers, "white", plan.headers.white)) return fail(wrong("white"));
  if (!readString(headers, "black", plan.headers.black)) return fail(wrong("black"));
  for (auto [field, target] : {std::pair{"whiteElo", &plan.headers.whiteElo}, {"blackElo", &plan.headers.blackElo},
                               {"result", &plan.headers.result}, {"date", &plan.headers.date}}) {
    std::string value;
    // With required false, an absent member returns true and leaves `value` empty. The next line
    // decides whether to set it, so an absent member stays empty while "" is kept as an empty
    // text.
    if (!readString(headers, field, value, false)) return fail(wrong(field));
    if (headers.contains(field) && !headers[field].is_null()) *target = value;
  }
  // opening is optional, but when present it needs both eco and name strings.
  if (auto opening = json.find("opening"); opening != json.end() && !opening->is_null()) {
    chess::OpeningName name;
    if (!opening->is_object() || !readString(*opening, "eco", name.eco) || !readString(*opening, "name", name.name))
      return fail(wrong("opening"));
    plan.opening = name;
  }
  auto plies = json.find("plies");
  if (plies == json.end() || !plies->is_array()) return fail(wrong("plies"));
  for (const auto& item : *plies) {
    analysis::ReviewPly ply;
    // Every ply needs both san and uci. Any fault in an item is reported as "plies".
    if (!item.is_object() || !readString(item, "san", ply.san) || !readString(item, "uci", ply.uci))
      return fail(wrong("plies"));
    plan.plies.push_back(std::move(ply));
  }
  if (!readStrings(json, "fens", plan.fens)) return fail(wrong("fens"));
  // There is one position before the first move and one after each move, so 40 plies need exactly
  // 41 fens.
  if (plan.fens.size() != plan.plies.size() + 1) return fail(wrong("fens"));
  return plan;
}

namespace {

// Bounds that let readNumber accept any finite double while still refusing NaN.
constexpr double kAnyNumber = std::numeric_limits<double>::max();

// Checks only the shape: from and to squares in a1–h8, plus an optional lowercase promotion piece.
// For example "e7e8q" passes, but "E2E4" and "e7e8k" fail. Legality is not checked.
bool isUciMove(const std::string& text) {
  auto file = [](char c) { return c >= 'a' && c <= 'h'; };
  auto rank = [](char c) { return c >= '1' && c <= '8'; };
  if (text.size() != 4 && text.size() != 5) return false;
  if (!file(text[0]) || !rank(text[1]) || !file(text[2]) || !rank(text[3])) return false;
  return text.size() == 4 || std::string_view("qrbn").find(text[4]) != std::string_view::npos;
}

Result<chess::OpeningName, std::string> openingFromJson(const Json& json) {
  chess::OpeningName name;
  if (!json.is_object() || !readString(json, "eco", name.eco) || !readString(json, "name", name.name)) {
    return fail(wrong("opening"));
  }
  return name;
}

// An optional opening member: absent or null is none.
bool readOpening(const Json& json, std::optional<chess::OpeningName>& out) {
  auto it = json.find("opening");
  // On absence or failure `out` is left as it was.
  if (it == json.end() || it->is_null()) return true;
  auto opening = openingFromJson(*it);
  if (!opening) return false;
  out = *opening;
  return true;
}

// Stricter than the inline reader in lineAnalysisFromJson: pvUci and pvSan are required here.
Result<analysis::EngineLine, std::string> engineLineFromJson(const Json& item) {
  analysis::EngineLine line;
  if (!item.is_object()) return fail(wrong("lines"));
  if (!readInt(item, "multipv", line.multipv)) return fail(wrong("multipv"));
  if (!readInt(item, "evalCpWhite", line.evalCpWhite)) return fail(wrong("evalCpWhite"));
  // The contains check makes mateWhite required, but its value may still be null for no mate.
  if (!item.contains("mateWhite") || !readOptionalInt(item, "mateWhite", line.mateWhite)) return fail(wrong("mateWhite"));
  if (!readString(item, "bestUci", line.bestUci)) return fail(wrong("bestUci"));
  if (!readString(item, "bestSan", line.bestSan)) return fail(wrong("bestSan"));
  if (!readStrings(item, "pvUci", line.pvUci)) return fail(wrong("pvUci"));
  if (!readStrings(item, "pvSan", line.pvSan)) return fail(wrong("pvSan"));
  return line;
}

// Every fault inside a summary, from accuracy to any count, is reported under the summary's own
// name, e.g. "whiteSummary". Accuracy must lie in 0–100 and the five counts must be non-negative
// integers.
Result<analysis::SideSummary, std::string> sideSummaryFromJson(const Json& json, const char* field) {
  analysis::SideSummary summary;
  if (!json.is_object() || !readNumber(json, "accuracy", summary.accuracy, 0, 100)) return fail(wrong(field));
  for (auto [name, target] : {std::pair{"best", &summary.best}, {"good", &summary.good},
                              {"inaccuracy", &summary.inaccuracy}, {"mistake", &summary.mistake},
                              {"blunder", &summary.blunder}}) {
    if (!readInt(json, name, *target) || *target < 0) return fail(wrong(field));
  }
  return summary;
}

Result<analysis::ReviewedMove, std::string> reviewedMoveFromJson(const Json& json) {
  analysis::ReviewedMove move;
  if (!json.is_object()) return fail(wrong("plies"));
  // Plies are counted from 1, so 0 or a negative value fails.
  if (!readInt(json, "ply", move.ply) || move.ply < 1) return fail(wrong("ply"));
  if (!readColor(json, "mover", move.mover)) return fail(wrong("mover"));
  if (!readString(json, "san", move.san)) return fail(wrong("san"));
  if (!readString(json, "uci", move.uci)) return fail(wrong("uci"));
  if (!readString(json, "fenBefore", move.fenBefore)) return fail(wrong("fenBefore"));
  if (!readString(json, "fenAfter", move.fenAfter)) return fail(wrong("fenAfter"));
  if (!readInt(json, "evalCpWhite", move.evalCpWhite)) return fail(wrong("evalCpWhite"));
  if (!readOptionalInt(json, "mateWhite", move.mateWhite)) return fail(wrong("mateWhite"));
  // winPercentWhite defaults to the value derived from the centipawn evaluation and is replaced
  // only by a stored value in 0–100. A member present with null fails, because readNumber refuses
  // null.
  move.winPercentWhite = analysis::winPercent(move.evalCpWhite);
  if (json.contains("winPercentWhite") && !readNumber(json, "winPercentWhite", move.winPercentWhite, 0, 100)) {
    return fail(wrong("winPercentWhite"));
  }
  // accuracy is required but not range-checked, unlike the side summaries.
  if (!readNumber(json, "accuracy", move.accuracy, -kAnyNumber, kAnyNumber)) return fail(wrong("accuracy"));
  if (!readString(json, "classification", move.classification)) return fail(wrong("classification"));
  // When bestSan or bestUci is absent, the played move stands in as the best move.
  move.bestSan = move.san;
  move.bestUci = move.uci;
  for (auto [name, target] : {std::pair{"bestSan", &move.bestSan}, {"bestUci", &move.bestUci},
                              {"playedText", &move.playedText}, {"bestText", &move.bestText},
                              {"commentFr", &move.commentFr}}) {
    // The three texts are optional and stay as ReviewedMove starts them when absent.
    if (!readString(json, name, *target, false)) return fail(wrong(name));
  }
  return move;
}

}  // namespace

// Every member but opening is required. mateWhite must be present even when null, and each line
// goes through the strict engineLineFromJson.
Result<analysis::AnalysisResult, std::string> analysisResultFromJson(const Json& json) {
  if (!json.is_object()) return fail(wrong("analyse"));
  analysis::AnalysisResult result;
  if (!readString(json, "fen", result.fen)) return fail(wrong("fen"));
  if (!readColor(json, "turn", result.turn)) return fail(wrong("turn"));
  if (!readInt(json, "evalCpWhite", result.evalCpWhite)) return fail(wrong("evalCpWhite"));
  if (!json.contains("mateWhite") || !readOptionalInt(json, "mateWhite", result.mateWhite)) return fail(wrong("mateWhite"));
  if (!readNumber(json, "winPercentWhite", result.winPercentWhite, 0, 100)) return fail(wrong("winPercentWhite"));
  if (!readOpening(json, result.opening)) return fail(wrong("opening"));
  auto lines = json.find("lines");
  if (lines == json.end() || !lines->is_array()) return fail(wrong("lines"));
  for (const auto& item : *lines) {
    auto line = engineLineFromJson(item);
    if (!line) return fail(line.error());
    result.lines.push_back(std::move(*line));
  }
  return result;
}

Result<bots::BotMove, std::string> botMoveFromJson(const Json& json) {
  if (!json.is_object()) return fail(wrong("coup"));
  bots::BotMove move;
  // The uci text must have the shape of a move, e.g. "g1f3".
  if (!readString(json, "uci", move.uci) || !isUciMove(move.uci)) return fail(wrong("uci"));
  // flavorLine is required, while san and evalCpWhite are optional and keep their defaults.
  if (!readString(json, "flavorLine", move.flavorLine)) return fail(wrong("flavorLine"));
  if (!readString(json, "san", move.san, false)) return fail(wrong("san"));
  if (!readInt(json, "evalCpWhite", move.evalCpWhite, false)) return fail(wrong("evalCpWhite"));
  // An absent source counts as "style_engine". A present one must be exactly "opening_book" or
  // "style_engine", so "book" fails.
  move.source = "style_engine";
  if (!readString(json, "source", move.source, false) ||
      (move.source != "opening_book" && move.source != "style_engine")) {
    return fail(wrong("source"));
  }
  return move;
}

Result<analysis::GameReview, std::string> gameReviewFromJson(const Json& json) {
  if (!json.is_object()) return fail(wrong("review"));
  analysis::GameReview review;
  auto headers = json.find("headers");
  // Unlike reviewPlanFromJson, a missing headers member fails as "headers" here.
  if (headers == json.end() || !headers->is_object()) return fail(wrong("headers"));
  if (!readString(*headers, "white", review.headers.white)) return fail(wrong("white"));
  if (!readString(*headers, "black", review.headers.black)) return fail(wrong("black"));
  for (auto [field, target] : {std::pair{"whiteElo", &review.headers.whiteElo}, {"blackElo", &review.headers.blackElo},
                               {"result", &review.headers.result}, {"date", &review.headers.date}}) {
    std::string value;
    if (!readString(*headers, field, value, false)) return fail(wrong(field));
    if (headers->contains(field) && !(*headers)[field].is_null()) *target = value;
  }
  if (!readOpening(json, review.opening)) return fail(wrong("opening"));
  // A missing summary reaches sideSummaryFromJson as null and fails under its own name.
  auto white = sideSummaryFromJson(json.value("whiteSummary", Json()), "whiteSummary");
  if (!white) return fail(white.error());
  review.whiteSummary = *white;
  auto black = sideSummaryFromJson(json.value("blackSummary", Json()), "blackSummary");
  if (!black) return fail(black.error());
  review.blackSummary = *black;
  auto plies = json.find("plies");
  if (plies == json.end() || !plies->is_array()) return fail(wrong("plies"));
  for (const auto& item : *plies) {
    // Reading stops at the first bad ply, and that ply's field error is returned.
    auto move = reviewedMoveFromJson(item);
    if (!move) return fail(move.error());
    review.plies.push_back(std::move(*move));
  }
  return review;
}

}  // namespace pawnforge::records
