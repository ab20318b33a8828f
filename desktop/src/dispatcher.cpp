/*
 * Turns a command name and its JSON arguments into a ready-to-run task, so unknown names and bad
 * arguments fail before any handler runs. runCommandTask later executes the task on whichever
 * thread calls it and turns escaping exceptions into error text.
 */
#include "dispatcher.h"

#include <exception>

#include "native/command_args.h"

namespace pawnforge::desktop {
using native::stringArg;
using native::u32Arg;

Result<CommandTask, std::string> prepareCommand(Shell& shell, std::string_view name, const nlohmann::json& args) {
  // Tasks capture the Shell through this raw pointer, so the Shell must outlive every prepared
  // task. Arguments are copied into each task by value.
  Shell* s = &shell;
  if (name == "store_read") {
    auto key = stringArg(args, name, "key");
    if (!key) return fail(key.error());
    return CommandTask([s, key = *key] { return storeRead(*s, key); });
  }
  if (name == "store_write") {
    // Arguments are checked in order, and the first failing one's error is returned.
    auto key = stringArg(args, name, "key");
    if (!key) return fail(key.error());
    auto contents = stringArg(args, name, "contents");
    if (!contents) return fail(contents.error());
    return CommandTask([s, key = *key, contents = *contents] { return storeWrite(*s, key, contents); });
  }
  if (name == "export_backup") {
    auto contents = stringArg(args, name, "contents");
    if (!contents) return fail(contents.error());
    return CommandTask([s, contents = *contents] { return exportBackup(*s, contents); });
  }
  if (name == "engine_analyze") {
    auto fen = stringArg(args, name, "fen");
    if (!fen) return fail(fen.error());
    auto depth = u32Arg(args, name, "depth");
    if (!depth) return fail(depth.error());
    auto multipv = u32Arg(args, name, "multipv");
    if (!multipv) return fail(multipv.error());
    return CommandTask(
        [s, fen = *fen, depth = *depth, multipv = *multipv] { return engineAnalyze(*s, fen, depth, multipv); });
  }
  if (name == "engine_stop") {
    return CommandTask([s] { return engineStop(*s); });
  }
  // Names are matched exactly; anything else, including a different case, ends here.
  return fail("command " + std::string(name) + " not found");
}

CommandOutcome runCommandTask(const CommandTask& task) {
  try {
    return task();
  } catch (const std::exception& error) {
    return fail(std::string(error.what()));
  } catch (...) {
    // A thrown value that is not a std::exception has no message, so a fixed text stands in for
    // it.
    return fail(std::string("the command failed unexpectedly"));
  }
}

}  // namespace pawnforge::desktop
