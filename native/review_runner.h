// The game review driven natively: the core plans the positions, the engine pool analyses them
// (several at once when the pool has several engines), the core assembles the review.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "analysis/review.h"
#include "chess/result.h"
#include "native/engine_pool.h"

namespace pawnforge::native {

// `width` positions are analysed side by side (0: one per engine of the pool); `cancelled` as in
// UciEngine::analyze.
Result<analysis::GameReview, std::string> reviewGame(EnginePool& pool, std::string_view pgn, std::size_t width = 0,
                                                     const CancelCheck& cancelled = {});

// The analyses (one line at `depth`) of the positions of several games: `games[g][i]` answers
// `fens[g][i]`. Up to `width` games are analysed side by side (0: one per engine), each game's
// positions in order on one engine, so its search hash carries from one position to the next.
// The first failure, in game order, fails the whole.
Result<std::vector<std::vector<analysis::LineAnalysis>>, std::string> analyseGames(
    EnginePool& pool, const std::vector<std::vector<std::string>>& fens, int depth, std::size_t width = 0,
    const CancelCheck& cancelled = {});

}  // namespace pawnforge::native
