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

struct BotCommand {
  std::string fen;
  int elo = 0;
  std::string style;
  std::string moves;  // SAN moves from the game's start, separated by spaces
};

struct ReviewCommand {
  std::string path;
  bool all = false;      // every game of the file, one JSON record per line
  int engines = 0;       // 0: one per processor
};

using Command = std::variant<PerftCommand, PgnCommand, BotCommand, ReviewCommand>;

constexpr int kMaxPerftDepth = 15;

// The arguments after the program name; fails with a one-line message.
Result<Command, std::string> parseArguments(std::span<const std::string_view> args);

}  // namespace pawnforge::cli
