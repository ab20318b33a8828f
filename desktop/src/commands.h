// The five commands the page can call, each answering a JSON result or one error text.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "chess/result.h"
#include "shared_state.h"

namespace pawnforge::desktop {

using CommandOutcome = Result<nlohmann::json, std::string>;
using PathLookup = std::function<Result<std::filesystem::path, std::string>()>;

// Where the commands find their folders and the time; replaceable so tests run on temporary
// folders and a fake engine.
struct ShellEnvironment {
  PathLookup storeDirectory;
  PathLookup documentsDirectory;
  PathLookup engineDirectory;  // holds the `stockfish` executable
  std::function<Result<int64_t, std::string>()> clockSeconds;
  std::chrono::milliseconds engineReplyTimeout = kDefaultReplyTimeout;

  // The user's real folders, the executable's own folder and the system clock.
  static ShellEnvironment system();
};

// Everything the handlers share for the life of the process.
struct Shell {
  explicit Shell(ShellEnvironment environment) : env(std::move(environment)) {}
  ShellEnvironment env;
  EngineState engine;
  StoreLock store;
};

CommandOutcome storeRead(Shell& shell, const std::string& key);
CommandOutcome storeWrite(Shell& shell, const std::string& key, const std::string& contents);
CommandOutcome exportBackup(Shell& shell, const std::string& contents);
CommandOutcome engineAnalyze(Shell& shell, const std::string& fen, uint32_t depth, uint32_t multipv);
CommandOutcome engineStop(Shell& shell);

}  // namespace pawnforge::desktop
