// The game review driven natively: the core plans the positions, the engine pool analyses them
// (several at once when the pool has several engines), the core assembles the review.
#pragma once

#include <string>
#include <string_view>

#include "analysis/review.h"
#include "chess/result.h"
#include "native/engine_pool.h"

namespace pawnforge::native {

Result<analysis::GameReview, std::string> reviewGame(EnginePool& pool, std::string_view pgn);

}  // namespace pawnforge::native
