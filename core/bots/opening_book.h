// A small opening book per playstyle, keyed by the SAN moves played so far.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chess/random_source.h"

namespace pawnforge::bots {

// One SAN move drawn uniformly from the style's list (human_balanced's when the style has none),
// or nothing. Legality is the caller's business.
std::optional<std::string> bookMove(const std::vector<std::string>& movesSan, std::string_view playstyle,
                                    const UniformSource& random);

}  // namespace pawnforge::bots
