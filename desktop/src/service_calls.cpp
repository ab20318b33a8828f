/*
 * Turns a plugin service call into a deferred task. prepareServiceCall checks the arguments on the
 * calling thread and returns a closure that reaches the services and shell through raw pointers,
 * so both must outlive the task. systemUpdaterConfig fills the updater settings from the build
 * identity and the install found for the executable.
 */
#include "service_calls.h"

#include "build_identity.h"
#include "native/command_args.h"
#include "process_service.h"

namespace pawnforge::desktop {
using native::u32Arg;

UpdaterConfig systemUpdaterConfig(const std::filesystem::path& executable) {
  const BuildIdentity& identity = buildIdentity();
  UpdaterConfig config;
  config.endpoint = std::string(identity.updateEndpoint);
  config.publicKey = std::string(identity.updatePublicKey);
  config.currentVersion = std::string(identity.version);
  config.install = findUserInstall(executable);
  return config;
}

// Every "plugin:" name comes here, so an unknown plugin name fails with "not found" below instead
// of reaching prepareCommand.
bool isServiceCall(std::string_view name) { return name.starts_with("plugin:"); }

Result<CommandTask, std::string> prepareServiceCall(Shell& shell, Services& services, std::string_view name,
                                                    const nlohmann::json& args, const ChannelOpener& openChannel) {
  Services* s = &services;
  if (name == "plugin:updater|check") {
    uint32_t timeout = 0;
    // An absent or null timeout stays 0, which is passed as zero milliseconds. For example,
    // {"timeout": 5000} gives 5000 ms.
    if (args.contains("timeout") && !args["timeout"].is_null()) {
      auto given = u32Arg(args, name, "timeout");
      if (!given) return fail(given.error());
      timeout = *given;
    }
    return CommandTask([s, timeout] { return s->updater.check(std::chrono::milliseconds(timeout)); });
  }
  if (name == "plugin:updater|download") {
    auto rid = u32Arg(args, name, "rid");
    if (!rid) return fail(rid.error());
    const nlohmann::json onEvent = args.contains("onEvent") ? args["onEvent"] : nlohmann::json();
    // The channel is opened now, so a bad onEvent fails the call before any download starts.
    std::shared_ptr<PageChannel> channel = openChannel(onEvent);
    if (!channel) return fail(native::invalidArgsText(name, "onEvent", "expected a channel"));
    return CommandTask([s, rid = *rid, channel] {
      auto outcome = s->updater.download(rid, [&](const nlohmann::json& event) { channel->send(event); });
      // The end frame follows the download on success and on failure alike.
      channel->end();
      return outcome;
    });
  }
  if (name == "plugin:updater|install") {
    auto updateRid = u32Arg(args, name, "updateRid");
    if (!updateRid) return fail(updateRid.error());
    auto bytesRid = u32Arg(args, name, "bytesRid");
    if (!bytesRid) return fail(bytesRid.error());
    Shell* sh = &shell;
    return CommandTask([s, sh, update = *updateRid, bytes = *bytesRid] {
      return s->updater.install(update, bytes, sh->engine);
    });
  }
  if (name == "plugin:process|restart") {
    return CommandTask([s] {
      // A program named by an installed update takes precedence over the running one. A test hook
      // set in restart is called instead of a real exec.
      const auto program = s->updater.restartTarget().value_or(s->runningProgram);
      return s->restart ? s->restart(program) : restartProcess(program);
    });
  }
  if (name == "plugin:resources|close") {
    auto rid = u32Arg(args, name, "rid");
    if (!rid) return fail(rid.error());
    return CommandTask([s, rid = *rid] { return s->updater.close(rid); });
  }
  return fail("command " + std::string(name) + " not found");
}

}  // namespace pawnforge::desktop
