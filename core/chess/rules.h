// Operations the application builds on the rules: FEN to position with French messages,
// the board's legal destinations, promotion detection and material balance.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chess/position.h"
#include "chess/result.h"

namespace pawnforge::chess {

// Fails with "FEN invalide : {fen}" or "Position illégale : {fen}".
Result<Position, std::string> positionFromFen(std::string_view fen);
std::optional<Position> tryPositionFromFen(std::string_view fen);

// Origin square name → destination names, origins in ascending square order. A king that may
// castle onto a rook also gets the two-square target (c1/g1, c8/g8).
using Destinations = std::vector<std::pair<std::string, std::vector<std::string>>>;
Destinations legalDestinations(const Position& pos);

bool isPromotionMove(std::string_view fen, std::string_view from, std::string_view to);

struct MaterialBalance {
  std::vector<Role> capturedByWhite;
  std::vector<Role> capturedByBlack;
  int netWhite = 0;
};
Result<MaterialBalance, std::string> materialBalance(std::string_view fen);

}  // namespace pawnforge::chess
