/*
 * Drives a UCI engine process. start spawns it through UciProcess, completes the uci/uciok
 * handshake and sets the Threads and Hash options. analyze checks the FEN through positionCommand,
 * clamps depth and multipv, and waits for readyok. It then sends the position and go, and collects
 * lines up to "bestmove", asking an optional cancel check while it waits. Every step goes through
 * send and read_until on the one process, so calls must not overlap.
 */
#include "native/uci_engine.h"

#include <algorithm>

#include "chess/fen.h"
#include "chess/rules.h"
#include "native/utf8.h"

namespace pawnforge::native {

// The cheapest checks come first: size, then UTF-8 and control characters, and only then a full
// parse by the rules core.
bool isAcceptableFen(std::string_view fen) {
  if (fen.size() > kMaxFenBytes) return false;
  if (!isValidUtf8(fen) || hasControlCharacter(fen)) return false;
  return chess::tryPositionFromFen(fen).has_value();
}

Result<std::string, std::string> positionCommand(std::string_view fen) {
  if (!isAcceptableFen(fen)) return fail(std::string(kInvalidFen));
  // The FEN is parsed again to get the position that writeFen re-serialises.
  auto position = chess::tryPositionFromFen(fen);
  if (!position) return fail(std::string(kInvalidFen));
  return "position fen " + chess::writeFen(*position);
}

Result<UciEngine, std::string> UciEngine::start(const std::string& path, std::chrono::milliseconds replyTimeout,
                                                int threads) {
  auto process = UciProcess::spawn(path);
  if (!process) return fail("Stockfish introuvable (" + path + ") : " + process.error());
  // From here a failure drops `engine`, which kills and reaps the new process.
  UciEngine engine(std::move(*process), replyTimeout);
  // The engine must answer "uci" with "uciok" before options are set; any failure returns and
  // drops engine, which kills the process.
  if (auto sent = engine.send("uci"); !sent) return fail(sent.error());
  if (auto handshake = engine.read_until("uciok"); !handshake) return fail(handshake.error());
  if (auto sent = engine.send("setoption name Threads value " + std::to_string(threads)); !sent) return fail(sent.error());
  if (auto sent = engine.send("setoption name Hash value 64"); !sent) return fail(sent.error());
  return engine;
}

Result<Lines, std::string> UciEngine::analyze(std::string_view fen, uint32_t depth, uint32_t multipv,
                                              const CancelCheck& cancelled) {
  auto position = positionCommand(fen);
  if (!position) return fail(position.error());
  // For example, depth 30 becomes 22 and multipv 0 becomes 1.
  multipv = std::clamp<uint32_t>(multipv, kMinMultiPv, kMaxMultiPv);
  depth = std::clamp<uint32_t>(depth, kMinDepth, kMaxDepth);

  if (auto sent = send("setoption name MultiPV value " + std::to_string(multipv)); !sent) {
    return fail(sent.error());
  }
  if (auto sent = send("isready"); !sent) return fail(sent.error());
  // The lines before "readyok" are returned and ignored. By then the engine has taken the MultiPV
  // option, before the position is sent.
  if (auto ready = read_until("readyok"); !ready) return fail(ready.error());
  if (auto sent = send(*position); !sent) return fail(sent.error());
  // go carries both a depth and a movetime, so the search stops at whichever limit comes first.
  if (auto sent = send("go depth " + std::to_string(depth) + " movetime " + std::to_string(kMoveTimeMs));
      !sent) {
    return fail(sent.error());
  }
  // Without a cancel check this is a plain read with no tick.
  if (!cancelled) return read_until("bestmove");

  // A stopped search still ends with "bestmove", which leaves the engine ready for the next one.
  bool stopped = false;
  // read_until calls watch at least every 100 ms while waiting. stopped makes it send "stop" only
  // once, and the result of that send is discarded.
  auto watch = [&] {
    if (stopped || !cancelled()) return;
    stopped = true;
    (void)send("stop");
  };
  auto lines = process_.read_until("bestmove", replyTimeout_, watch);
  // When "bestmove" arrives after a stop, the collected lines are dropped and the cancellation is
  // reported; a failed read returns its own error unchanged.
  if (lines && stopped) return fail(std::string(kSearchCancelled));
  return lines;
}

}  // namespace pawnforge::native
