/*
 * Reads the whole PGN file, replays its games through chess::replayPgnText, and prints only the
 * game and ply totals. A read failure exits with 2 and names the path and the system's reason.
 */
#include "pgn_command.h"

#include <string>

#include "chess/pgn_replay.h"
#include "read_file.h"

namespace pawnforge::cli {

int runPgn(const PgnCommand& command, std::ostream& out, std::ostream& err) {
  std::string reason;
  auto text = readWholeFile(command.path, reason);
  if (!text) {
    err << "pawnforge-cli : lecture impossible : " << command.path << " (" << reason << ")\n";
    return 2;
  }
  const auto count = chess::replayPgnText(*text);
  out << "games " << count.games << " plies " << count.plies << '\n';
  return 0;
}

}  // namespace pawnforge::cli
