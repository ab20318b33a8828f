// Streaming PGN reader: tag pairs and the main line's SAN moves of each game.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pawnforge::chess {

struct PgnGame {
  std::vector<std::pair<std::string, std::string>> tags;  // in order of appearance
  std::vector<std::string> moves;                         // main line SAN, as written (castling normalised to O-O / O-O-O)
  const std::string* tag(std::string_view name) const;
};

// Reads every game. `maxGames` bounds the work (0 = no bound): the reader stops after that many.
std::vector<PgnGame> readPgnGames(std::string_view text, std::size_t maxGames = 0);

}  // namespace pawnforge::chess
