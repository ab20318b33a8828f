// Chess.com's answers are outside input: any text read as a player, stats, an archive list or a
// month of games must not crash, and what the readers keep must give records the page accepts.
#include <cstdint>
#include <string>

#include "diagnostic/chesscom_api.h"
#include "diagnostic/chesscom_profile.h"
#include "diagnostic/scan.h"
#include "fuzz_support.h"
#include "json/chesscom_json.h"

using namespace pawnforge;
using records::Json;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::asText(data, size);
  auto player = diagnostic::readChessComPlayer(text, "asked");
  const auto ratings = diagnostic::readChessComStats(text);

  for (const std::string& url : diagnostic::readArchiveList(text)) {
    // A path taken from an answer stays inside the player's archives.
    if (auto path = diagnostic::archivePath(url)) {
      if (!path->starts_with("/pub/player/") || path->find("..") != std::string::npos ||
          path->find_first_of("?#%\\") != std::string::npos) {
        fuzz::failRoundTrip("archive path leaves the archives", *path);
      }
    }
  }

  auto games = diagnostic::readMonthlyGames(text);
  const std::string name = games.empty() ? "asked" : games.front().whiteName;
  const auto recent = diagnostic::recentGames(games, name, 50);
  const std::string profile = diagnostic::chessComProfileJson(player ? *player : diagnostic::ChessComPlayer{"asked"},
                                                              ratings, recent);
  if (!records::chessComProfileFromJson(Json::parse(profile))) fuzz::failRoundTrip("profile refused", profile);

  // The scan of a few of those games, with an engine that answers nothing.
  const diagnostic::ScanPlan plan = diagnostic::planScan(std::move(games), {name, diagnostic::kMinScanGames});
  std::vector<analysis::GameReview> reviews;
  for (const auto& game : plan.games) reviews.push_back(analysis::assembleReview(game.review, {}));
  const std::string report = diagnostic::scanReportJson(diagnostic::finishScan(plan, reviews));
  if (!records::scanReportFromJson(Json::parse(report))) fuzz::failRoundTrip("scan report refused", report);
  return 0;
}
