// The engine pool as the core's synchronous line analyser: one search, parsed into engine lines.
#pragma once

#include "analysis/evaluation.h"
#include "bots/bot_move.h"
#include "native/engine_pool.h"

namespace pawnforge::native {

inline bots::SyncLineAnalyser poolLineAnalyser(EnginePool& pool) {
  return [&pool](const std::string& fen, int depth, int multipv) -> Result<analysis::LineAnalysis, std::string> {
    auto lines = pool.analyze(fen, static_cast<std::uint32_t>(std::max(depth, 0)),
                              static_cast<std::uint32_t>(std::max(multipv, 0)));
    if (!lines) return fail(lines.error());
    return analysis::parseUciInfoLines(fen, *lines);
  };
}

}  // namespace pawnforge::native
