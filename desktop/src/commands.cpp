/*
 * Implements the five page commands against a shared Shell. Folders and the clock are reached only
 * through the ShellEnvironment hooks, and the first failing step becomes the command's error text.
 * Store writes and engine calls each hold their own mutex and check a poisoned flag before doing
 * any work. While that flag is set, every later call fails with kPoisonedLock. Engine analysis
 * keeps one pool in the shared engine state, and engineStop discards it.
 */
#include "commands.h"

#include "backup.h"
#include "store.h"
#include "user_dirs.h"

namespace pawnforge::desktop {
using nlohmann::json;

ShellEnvironment ShellEnvironment::system() {
  ShellEnvironment env;
  env.storeDirectory = desktop::storeDirectory;
  env.documentsDirectory = desktop::documentsDirectory;
  env.engineDirectory = desktop::executableDirectory;
  env.clockSeconds = desktop::secondsSinceEpoch;
  return env;
}

// Reads take no lock. An empty read becomes JSON null; otherwise the value is returned.
CommandOutcome storeRead(Shell& shell, const std::string& key) {
  auto dir = shell.env.storeDirectory();
  if (!dir) return fail(dir.error());
  auto value = store::read(*dir, key);
  if (!value) return fail(value.error());
  return *value ? json(**value) : json(nullptr);
}

CommandOutcome storeWrite(Shell& shell, const std::string& key, const std::string& contents) {
  std::lock_guard lock(shell.store.mutex);
  if (shell.store.poisoned) return fail(std::string(kPoisonedLock));
  PoisonOnUnwind poisonIfThrown(shell.store.poisoned);
  auto dir = shell.env.storeDirectory();
  if (!dir) return fail(dir.error());
  if (auto written = store::write(*dir, key, contents); !written) return fail(written.error());
  return json(nullptr);
}

CommandOutcome exportBackup(Shell& shell, const std::string& contents) {
  auto documents = shell.env.documentsDirectory();
  if (!documents) return fail(documents.error());
  auto seconds = shell.env.clockSeconds();
  if (!seconds) return fail(seconds.error());
  auto path = writeBackup(*documents, contents, *seconds);
  if (!path) return fail(path.error());
  // The full path of the written backup goes back to the page as a JSON string.
  return json(path->string());
}

CommandOutcome engineAnalyze(Shell& shell, const std::string& fen, uint32_t depth, uint32_t multipv) {
  EngineState& state = shell.engine;
  std::lock_guard lock(state.mutex);
  if (state.poisoned) return fail(std::string(kPoisonedLock));
  PoisonOnUnwind poisonIfThrown(state.poisoned);

  // While an update is marked in progress, analysis is refused before the pool is touched.
  if (state.updating) return fail(std::string(kEngineUpdating));
  // Looked up anew on every request, so an engine installed later is found; the pool starts the
  // process on demand and replaces it after any failure.
  auto dir = shell.env.engineDirectory();
  if (!dir) return fail(dir.error());
  const std::string path = (*dir / "stockfish").string();
  // The pool is rebuilt only when none exists or its engine path differs from the one just
  // computed. Otherwise the running pool is reused.
  if (!state.pool || state.pool->enginePath() != path) {
    state.pool.emplace(native::EnginePoolOptions{
        .enginePath = path, .engines = 1, .threadsPerEngine = native::kDefaultThreads,
        .replyTimeout = shell.env.engineReplyTimeout});
  }
  auto lines = state.pool->analyze(fen, depth, multipv);
  if (!lines) return fail(lines.error());
  return json(*lines);
}

// After the reset the pool is empty, so the next analyze builds a fresh one.
CommandOutcome engineStop(Shell& shell) {
  EngineState& state = shell.engine;
  std::lock_guard lock(state.mutex);
  if (state.poisoned) return fail(std::string(kPoisonedLock));
  PoisonOnUnwind poisonIfThrown(state.poisoned);
  state.pool.reset();  // ends the process
  return json(nullptr);
}

}  // namespace pawnforge::desktop
