// Turns a call from the page (command name + JSON arguments) into a task for a worker thread.
// Unknown names and ill-typed arguments are refused here, before any handler runs.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "commands.h"

namespace pawnforge::desktop {

using CommandTask = std::function<CommandOutcome()>;

// "command {name} not found" for a name that is none of the five (exact, case-sensitive);
// the argument error text for a missing or ill-typed argument; else the handler call.
Result<CommandTask, std::string> prepareCommand(Shell& shell, std::string_view name, const nlohmann::json& args);

// Runs a prepared task; an exception escaping a handler becomes its error text.
CommandOutcome runCommandTask(const CommandTask& task);

}  // namespace pawnforge::desktop
