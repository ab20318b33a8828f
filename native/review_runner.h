// The game review driven natively: the core plans the positions, the engine pool analyses them
// (several at once when the pool has several engines), the core assembles the review.
#pragma once

#include <string>
#include <string_view>

#include "analysis/review.h"
#include "chess/result.h"
#include "native/engine_pool.h"

namespace pawnforge::native {

// `width` positions are analysed side by side (0: one per engine of the pool); `cancelled` as in
// UciEngine::analyze.
Result<analysis::GameReview, std::string> reviewGame(EnginePool& pool, std::string_view pgn, std::size_t width = 0,
                                                     const CancelCheck& cancelled = {});

}  // namespace pawnforge::native
