#include "diagnostic/chesscom_profile.h"

namespace pawnforge::diagnostic {

std::vector<library::RecentGame> recentGames(std::vector<ArchivedGame>, std::string_view, std::size_t) { return {}; }
std::optional<library::RecentGame> seenBy(const ArchivedGame&, std::string_view) { return std::nullopt; }
void sortNewestFirst(std::vector<ArchivedGame>&) {}
std::string chessComProfileJson(const ChessComPlayer&, const ChessComRatings&, const std::vector<library::RecentGame>&) {
  return "{}";
}

}  // namespace pawnforge::diagnostic
