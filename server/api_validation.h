// Reading and checking the engine endpoints' JSON bodies before any work is queued. Pure: the
// fuzz target drives these with arbitrary bytes.
#pragma once

#include <string>
#include <string_view>

#include "analysis/evaluation.h"
#include "bots/bot_move.h"
#include "chess/result.h"
#include "native/uci_engine.h"
#include "server/api_error.h"

namespace pawnforge::server {

// The engine's own caps bound what a request may ask; the server also refuses searches shallower
// than 4, which would only give noise.
inline constexpr int kMinDepth = 4;
inline constexpr int kMaxDepth = static_cast<int>(native::kMaxDepth);
inline constexpr int kMinMultiPv = static_cast<int>(native::kMinMultiPv);
inline constexpr int kMaxMultiPv = static_cast<int>(native::kMaxMultiPv);
inline constexpr int kMinElo = 400;
inline constexpr int kMaxElo = 3200;
inline constexpr std::size_t kMinFenChars = 10;
inline constexpr std::size_t kMinPgnChars = 2;
inline constexpr std::size_t kMaxPgnChars = 50000;

Result<analysis::AnalysisRequest, ApiError> readAnalysisRequest(std::string_view body);
Result<bots::BotMoveRequest, ApiError> readBotMoveRequest(std::string_view body);
// The PGN text of a review request.
Result<std::string, ApiError> readGameReviewRequest(std::string_view body);

}  // namespace pawnforge::server
