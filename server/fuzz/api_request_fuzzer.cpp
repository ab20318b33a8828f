// The server's request path: engine-endpoint bodies, Chess.com profile targets and request targets
// from arbitrary bytes.
// The first byte picks the reader. Nothing crashes or throws; an accepted request holds only
// values the engine may be given; a refusal is a 400 with a message; an accepted file target
// stays inside the web root.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bots/playstyles.h"
#include "chess/rules.h"
#include "chess/utf8.h"
#include "fuzz_support.h"
#include "json/records_json.h"
#include "server/api_validation.h"
#include "server/chesscom/profile_query.h"
#include "server/static_files.h"

using namespace pawnforge;
using pawnforge::fuzz::failRoundTrip;
namespace fs = std::filesystem;

namespace {

// Built once per process. It makes a fresh temporary directory holding a web root with two files,
// a file beside that root, and a link inside the root that points at the outside file. A resolver
// that follows the link out of the root then fails the prefix test below.
const fs::path& webRoot() {
  static const fs::path root = [] {
    std::string pattern = (fs::temp_directory_path() / "pawnforge-fuzz-web-XXXXXX").string();
    fs::path base = mkdtemp(pattern.data());
    fs::create_directories(base / "web" / "assets");
    std::ofstream(base / "web" / "index.html") << "<!doctype html>";
    std::ofstream(base / "web" / "assets" / "app.js") << "1";
    std::ofstream(base / "secret.txt") << "secret";
    fs::create_symlink(base / "secret.txt", base / "web" / "leak.txt");
    // Made canonical so that the string prefix test compares against a path with no links and no
    // dot segments.
    return fs::canonical(base / "web");
  }();
  return root;
}

// A refusal from any reader must carry status 400 and a non-empty message.
void checkRefusal(const server::ApiError& error) {
  if (error.status != 400 || error.message.empty()) failRoundTrip("refusal", error.message);
  // Every refusal must go out as JSON, whatever bytes it echoes.
  (void)records::Json{{"error", error.message}}.dump(-1, ' ', false, records::Json::error_handler_t::replace);
}

// An accepted FEN must reach the minimum length in code points, parse as a position, and stay
// within 100 bytes (size counts bytes, not code points).
void checkFen(const std::string& fen) {
  if (chess::countCodePoints(fen) < server::kMinFenChars || !chess::tryPositionFromFen(fen) || fen.size() > 100)
    failRoundTrip("accepted fen", fen);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte selects the reader, so an empty input leaves nothing to test.
  if (size == 0) return 0;
  const std::string_view body = fuzz::asText(data + 1, size - 1);
  // The selector byte is taken modulo 5: 0 is analysis, 1 is bot move, 2 is game review, 4 is a
  // profile target, and 3 falls to the static-file case. For example, byte 7 gives 2, a review.
  switch (data[0] % 5) {
    case 0: {
      auto request = server::readAnalysisRequest(body);
      // The comma operator runs the refusal check, then returns 0 for this input.
      if (!request) return checkRefusal(request.error()), 0;
      checkFen(request->fen);
      if (request->depth < server::kMinDepth || request->depth > server::kMaxDepth) failRoundTrip("depth", body);
      if (request->multipv < server::kMinMultiPv || request->multipv > server::kMaxMultiPv) failRoundTrip("multipv", body);
      break;
    }
    case 1: {
      auto request = server::readBotMoveRequest(body);
      if (!request) return checkRefusal(request.error()), 0;
      checkFen(request->fen);
      if (request->bot.elo < server::kMinElo || request->bot.elo > server::kMaxElo) failRoundTrip("elo", body);
      if (!bots::isKnownPlaystyle(request->bot.playstyle)) failRoundTrip("playstyle", body);
      break;
    }
    case 2: {
      auto pgn = server::readGameReviewRequest(body);
      if (!pgn) return checkRefusal(pgn.error()), 0;
      const auto length = chess::countCodePoints(*pgn);
      if (length < server::kMinPgnChars || length > server::kMaxPgnChars) failRoundTrip("pgn length", body);
      break;
    }
    case 4: {
      // A Chess.com profile target: the name before '?', the query after.
      const auto mark = body.find('?');
      // With no '?', substr up to npos takes the whole body as the name, and the query is empty.
      auto query = server::readProfileQuery(body.substr(0, mark),
                                            mark == std::string_view::npos ? std::string_view{} : body.substr(mark + 1));
      if (!query) return checkRefusal({400, query.error()}), 0;
      const auto length = chess::countCodePoints(query->username);
      // An accepted name holds 2 to 40 code points, and the game limit lies between 1 and the
      // server maximum.
      if (length < 2 || length > 40 || query->limit < 1 || query->limit > server::kMaxProfileGames)
        failRoundTrip("profile query", body);
      if (query->username.front() == ' ' || query->username.back() == ' ') failRoundTrip("untrimmed name", body);
      break;
    }
    default: {
      auto file = server::resolveStaticFile(webRoot(), body);
      if (!file) {
        // A refused file target may only get 400, 403 or 404; any other status fails.
        if (file.error() != 400 && file.error() != 403 && file.error() != 404) failRoundTrip("status", body);
        break;
      }
      const std::string path = file->path.string();
      // The trailing slash keeps a root of .../web from matching a sibling path .../webx/..., so
      // only paths under the root pass.
      if (!path.starts_with(webRoot().string() + "/")) failRoundTrip("escaped the web root", path);
      break;
    }
  }
  return 0;
}
