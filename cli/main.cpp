// pawnforge-cli: chess core tools on the command line (perft, PGN replay, bot moves, reviews).
#include <iostream>
#include <string_view>
#include <variant>
#include <vector>

#include "arguments.h"
#include "bot_command.h"
#include "perft_command.h"
#include "pgn_command.h"
#include "review_command.h"

namespace {

// Sends each Command alternative to its runner with the process's standard streams; std::visit
// needs one overload per alternative.
struct Runner {
  int operator()(const pawnforge::cli::PerftCommand& c) const { return runPerft(c, std::cout, std::cerr); }
  int operator()(const pawnforge::cli::PgnCommand& c) const { return runPgn(c, std::cout, std::cerr); }
  int operator()(const pawnforge::cli::BotCommand& c) const { return runBot(c, std::cout, std::cerr); }
  int operator()(const pawnforge::cli::ReviewCommand& c) const { return runReview(c, std::cout, std::cerr); }
};

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  // Drops argv[0]. The views point into argv, which lives until main returns.
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  auto command = pawnforge::cli::parseArguments(args);
  if (!command) {
    std::cerr << "pawnforge-cli : " << command.error() << '\n';
    // A parse error exits with 2 and runs no command.
    return 2;
  }
  // The chosen runner's return value becomes the process exit status.
  const int status = std::visit(Runner{}, *command);
  std::cout.flush();
  return status;
}
