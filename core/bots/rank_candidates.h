// Ranking the engine's candidate moves by value, playstyle and Elo-dependent noise.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chess/random_source.h"

namespace pawnforge::bots {

struct Candidate {
  std::string uci;
  int evalCpMover = 0;
};

struct RankedChoice {
  std::string uci;
  std::string san;
  std::string flavorLine;
};

// Elo-dependent search settings.
int searchDepthForElo(int elo);
int toleranceWindow(int elo);   // centipawns
int noiseAmplitude(int elo);    // centipawns

// Nothing when the FEN cannot be read or no candidate is a legal move (illegal or unreadable
// candidates are dropped before ranking, so one can never be answered as the bot's move).
std::optional<RankedChoice> rankCandidates(std::string_view fen, const std::vector<Candidate>& candidates, int elo,
                                           std::string_view playstyle, const UniformSource& random);

}  // namespace pawnforge::bots
