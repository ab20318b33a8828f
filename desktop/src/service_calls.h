// The shell services the page calls besides the five commands: "plugin:updater|check",
// "plugin:updater|download", "plugin:updater|install", "plugin:process|restart" and
// "plugin:resources|close". Arguments are checked here, before the service runs.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "dispatcher.h"
#include "page_channels.h"
#include "updates/updater_service.h"

namespace pawnforge::desktop {

struct Services {
  explicit Services(UpdaterConfig config) : updater(std::move(config)) {}
  UpdaterService updater;
  std::filesystem::path runningProgram;  // restarted when no update was installed
  // Replaces the process; tests record the call instead.
  std::function<ServiceOutcome(const std::filesystem::path& program)> restart;
};

// The updater configuration of this build for the program at `executable`.
UpdaterConfig systemUpdaterConfig(const std::filesystem::path& executable);

// Opens the stream to the page channel an argument names; nothing when it names none.
using ChannelOpener = std::function<std::shared_ptr<PageChannel>(const nlohmann::json& argument)>;

// True for the names this module answers.
bool isServiceCall(std::string_view name);

// The task answering one service call, or the argument error text ("command … not found" for
// an unknown plugin name).
Result<CommandTask, std::string> prepareServiceCall(Shell& shell, Services& services, std::string_view name,
                                                    const nlohmann::json& args, const ChannelOpener& openChannel);

}  // namespace pawnforge::desktop
