/*
 * Builds a bot move request from the command: the FEN, Elo and style, and the --moves text split
 * on whitespace into SAN tokens. It asks bots::chooseBotMove for a move, using a one-engine local
 * pool as the line analyser and a uniform [0, 1) random source. It prints the move as one JSON
 * line.
 */
#include "bot_command.h"

#include <random>
#include <sstream>

#include "bots/bot_move.h"
#include "json/records_json.h"
#include "local_engines.h"
#include "native/pool_analyser.h"

namespace pawnforge::cli {

int runBot(const BotCommand& command, std::ostream& out, std::ostream& err) {
  auto pool = localEnginePool(1);
  if (!pool) {
    err << "pawnforge-cli : " << pool.error() << '\n';
    return 1;
  }
  bots::BotMoveRequest request;
  request.fen = command.fen;
  request.bot.elo = command.elo;
  request.bot.playstyle = command.style;
  std::istringstream moves(command.moves);
  for (std::string san; moves >> san;) request.movesSan.push_back(san);

  // The generator is seeded from std::random_device on each run, so the same arguments may give
  // different moves.
  std::mt19937_64 generator{std::random_device{}()};
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  auto move = bots::chooseBotMove(request, native::poolLineAnalyser(**pool), [&] { return uniform(generator); });
  if (!move) {
    err << "pawnforge-cli : " << move.error() << '\n';
    return 1;
  }
  out << records::toJson(*move).dump() << '\n';
  return 0;
}

}  // namespace pawnforge::cli
