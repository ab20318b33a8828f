// `bot --fen FEN --elo N --style ID [--moves "e4 e5 …"]`: the bot's move as BotMove JSON,
// computed with the Stockfish next to the program.
#pragma once

#include <ostream>

#include "arguments.h"

namespace pawnforge::cli {

// Exit status: 0; 1 when no move could be computed (the reason on `err`).
int runBot(const BotCommand& command, std::ostream& out, std::ostream& err);

}  // namespace pawnforge::cli
