/*
 * Restarts in place: it reads the running process's arguments from /proc and execs the given
 * program with them, keeping the environment.
 */
#include "process_service.h"

#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <vector>

#include "native/os_error.h"

namespace pawnforge::desktop {

namespace {

// The running program's arguments, from /proc (main takes none, yet keep what was given).
std::vector<std::string> ownArguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> arguments;
  for (std::string argument; std::getline(file, argument, '\0');) arguments.push_back(argument);
  return arguments;
}

}  // namespace

Result<nlohmann::json, std::string> restartProcess(const std::filesystem::path& program) {
  std::vector<std::string> arguments = ownArguments();
  // If /proc yields nothing, the program path alone becomes argv[0].
  if (arguments.empty()) arguments.push_back(program.string());
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  // Reached only when execv fails, since a successful exec never returns; errno holds the reason.
  return fail(native::osErrorText(errno));
}

}  // namespace pawnforge::desktop
