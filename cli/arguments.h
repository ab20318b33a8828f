// The command line of pawnforge-cli, read into one command.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "chess/result.h"

namespace pawnforge::cli {

struct PerftCommand {
  int depth = 0;
  std::string fen;  // the initial position when empty
};

struct PgnCommand {
  std::string path;
};

using Command = std::variant<PerftCommand, PgnCommand>;

constexpr int kMaxPerftDepth = 15;

// The arguments after the program name; fails with a one-line message.
Result<Command, std::string> parseArguments(std::span<const std::string_view> args);

}  // namespace pawnforge::cli
