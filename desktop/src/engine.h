// The shell's module `engine`: one shared UCI engine process, driven by the native engine pool
// (one engine) held in EngineState.
#pragma once

#include "native/engine_pool.h"
#include "native/uci_engine.h"

namespace pawnforge::desktop {

using Engine = native::UciEngine;
using native::isAcceptableFen;
using native::kDefaultReplyTimeout;
using native::kInvalidFen;
using native::kMaxDepth;
using native::kMaxFenBytes;
using native::kMaxMultiPv;
using native::kMoveTimeMs;
using native::Lines;

}  // namespace pawnforge::desktop
