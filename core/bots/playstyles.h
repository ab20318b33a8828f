// The seven bot playstyles: French presentation, scoring weights and the lines the bot says.
#pragma once

#include <array>
#include <string_view>

#include "chess/random_source.h"

namespace pawnforge::bots {

struct StyleWeights {
  double kingAttack = 1;
  double solidity = 1;
  double tacticalTension = 1;
  double simplification = 1;
};

struct Playstyle {
  std::string_view id;
  std::string_view label;
  std::string_view emoji;
  std::string_view tagline;
  int contempt = 0;
  StyleWeights weights;
  std::array<std::string_view, 3> lines;
};

constexpr std::string_view kDefaultPlaystyle = "human_balanced";
constexpr std::string_view kBookLine = "Je connais bien cette ouverture.";

const std::array<Playstyle, 7>& playstyleCatalogue();
// An unknown identifier (an old backup, a hand-edited setting) reads as human_balanced.
const Playstyle& playstyleOrDefault(std::string_view id);
bool isKnownPlaystyle(std::string_view id);

// One of the style's three lines, uniformly at random.
std::string_view botLine(std::string_view playstyle, const UniformSource& random);

}  // namespace pawnforge::bots
