// The engine pool a command runs on: the Stockfish shipped next to pawnforge-cli.
#pragma once

#include <memory>
#include <string>

#include "chess/result.h"
#include "native/engine_pool.h"

namespace pawnforge::cli {

// `engines` 0 means one engine per processor.
Result<std::unique_ptr<native::EnginePool>, std::string> localEnginePool(int engines);

}  // namespace pawnforge::cli
