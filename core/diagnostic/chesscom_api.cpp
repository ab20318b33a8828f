#include "diagnostic/chesscom_api.h"

namespace pawnforge::diagnostic {

Result<ChessComPlayer, std::string> readChessComPlayer(std::string_view, std::string_view askedName) {
  return ChessComPlayer{std::string(askedName), {}, {}, {}};
}
ChessComRatings readChessComStats(std::string_view) { return {}; }
std::vector<std::string> readArchiveList(std::string_view) { return {}; }
std::vector<ArchivedGame> readMonthlyGames(std::string_view) { return {}; }
std::optional<std::string> archivePath(std::string_view) { return std::nullopt; }

}  // namespace pawnforge::diagnostic
