/*
 * Locates the bundled engine, passes on its error if it cannot, and builds a pool of
 * single-threaded engines.
 */
#include "local_engines.h"

#include <thread>

#include "native/executable_dir.h"

namespace pawnforge::cli {

Result<std::unique_ptr<native::EnginePool>, std::string> localEnginePool(int engines) {
  auto path = native::bundledEnginePath();
  if (!path) return fail(path.error());
  native::EnginePoolOptions options;
  options.enginePath = path->string();
  // std::max keeps at least one engine when hardware_concurrency reports 0 because the count is
  // unknown.
  options.engines = engines > 0 ? static_cast<std::size_t>(engines)
                                : std::max(1u, std::thread::hardware_concurrency());
  options.threadsPerEngine = 1;
  return std::make_unique<native::EnginePool>(options);
}

}  // namespace pawnforge::cli
