// The JSON forms of the core's records, with the field names and order the page, the server and
// the command line share. Reading is forgiving about nothing: a wrong shape gives an error text.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "analysis/classification.h"
#include "analysis/evaluation.h"
#include "analysis/review.h"
#include "bots/bot_move.h"
#include "bots/playstyles.h"
#include "chess/openings.h"
#include "chess/result.h"

namespace pawnforge::records {

using Json = nlohmann::ordered_json;

Json toJson(const chess::OpeningName& opening);  // {eco, name}
Json toJson(const std::optional<chess::OpeningName>& opening);
Json toJson(const analysis::Evaluation& evaluation);
Json toJson(const analysis::EngineLine& line);
Json toJson(const analysis::LineAnalysis& analysis);
Json toJson(const analysis::AnalysisResult& result);
Json toJson(const analysis::SideSummary& summary);
Json toJson(const analysis::ClassificationStyle& style);
Json toJson(const analysis::ReviewHeaders& headers);
Json toJson(const analysis::ReviewedMove& move);
Json toJson(const analysis::GameReview& review);
Json toJson(const bots::BotMove& move);
Json toJson(const bots::Playstyle& style);
Json toJson(const bots::BotPlan& plan);

// Readers for records that arrive from outside (the page, the server's clients). They check
// every field they read; the error text names the first field at fault.
Result<analysis::LineAnalysis, std::string> lineAnalysisFromJson(const Json& json);
Result<analysis::AnalysisRequest, std::string> analysisRequestFromJson(const Json& json);
Result<bots::BotConfig, std::string> botConfigFromJson(const Json& json);
Result<bots::BotMoveRequest, std::string> botMoveRequestFromJson(const Json& json);
Result<bots::BotPlan, std::string> botPlanFromJson(const Json& json);
Result<analysis::ReviewPlan, std::string> reviewPlanFromJson(const Json& json);
Json toJson(const analysis::ReviewPlan& plan);

// Readers of the server's answers: a record the page could not use is refused whole, so it
// fails like a server error instead of breaking a screen later.
Result<analysis::AnalysisResult, std::string> analysisResultFromJson(const Json& json);
// `uci` must be a UCI move and `flavorLine` a text; the other members are optional (a missing
// `san` reads as empty, `evalCpWhite` as 0, `source` as "style_engine").
Result<bots::BotMove, std::string> botMoveFromJson(const Json& json);
// The plies and both side summaries are required (their accuracies go into the saved game); a
// ply's missing texts read as empty, its best move as the played one, its win chance from its
// evaluation.
Result<analysis::GameReview, std::string> gameReviewFromJson(const Json& json);

}  // namespace pawnforge::records
