/*
 * Reads the PGN file, builds the engine pool, and reviews games with native::reviewGame. Without
 * --all the whole text goes to one reviewGame call. With --all, visitPgnGames yields each parsed
 * game, which writePgnGame turns back into text for its own review. Each successful review is
 * printed as one JSON line.
 */
#include "review_command.h"

#include "chess/pgn.h"
#include "chess/pgn_text.h"
#include "json/records_json.h"
#include "local_engines.h"
#include "native/review_runner.h"
#include "read_file.h"

namespace pawnforge::cli {

int runReview(const ReviewCommand& command, std::ostream& out, std::ostream& err) {
  std::string reason;
  auto text = readWholeFile(command.path, reason);
  if (!text) {
    err << "pawnforge-cli : lecture impossible : " << command.path << " (" << reason << ")\n";
    return 2;
  }
  // The pool is built only after the file is read, so an unreadable file exits with 2 without
  // starting engines.
  auto pool = localEnginePool(command.engines);
  if (!pool) {
    err << "pawnforge-cli : " << pool.error() << '\n';
    return 1;
  }

  if (!command.all) {
    auto review = native::reviewGame(**pool, *text);
    if (!review) {
      err << "pawnforge-cli : " << review.error() << '\n';
      return 1;
    }
    out << records::toJson(*review).dump() << '\n';
    return 0;
  }

  // Game by game, so a large database never sits in memory as parsed games.
  int status = 0;
  std::size_t index = 0;
  chess::visitPgnGames(*text, [&](chess::PgnGame&& game) {
    ++index;
    auto review = native::reviewGame(**pool, chess::writePgnGame(game));
    // A failed game sets status 1 but does not stop the run. Output is flushed after each record,
    // so a reader sees every line as soon as it is complete.
    if (review) {
      out << records::toJson(*review).dump() << '\n';
      out.flush();
      err << "partie " << index << " : " << review->plies.size() << " coups analysés\n";
    } else {
      err << "partie " << index << " : " << review.error() << '\n';
      status = 1;
    }
    return true;
  });
  return status;
}

}  // namespace pawnforge::cli
