// One Stockfish process spoken to over UCI: the handshake, the fixed options and one search per
// request, with the clamps and FEN checks every caller (the desktop, the engine pool) relies on.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "chess/result.h"
#include "native/uci_process.h"

namespace pawnforge::native {

inline constexpr std::string_view kInvalidFen = "FEN invalide";
// A search given up because its caller no longer wants it; the engine stays usable.
inline constexpr std::string_view kSearchCancelled = "Analyse annulée";
inline constexpr size_t kMaxFenBytes = 100;
// The engine limits every caller shares (the desktop command, the pool, the server's checks): a
// search's depth and line count are clamped to these, and no search runs longer than kMoveTimeMs.
inline constexpr uint32_t kMinDepth = 1;
inline constexpr uint32_t kMaxDepth = 22;
inline constexpr uint32_t kMinMultiPv = 1;
inline constexpr uint32_t kMaxMultiPv = 6;
inline constexpr int kMoveTimeMs = 8000;
inline constexpr int kDefaultThreads = 2;
// How long any expected line may take: the search's own cap plus room for a loaded machine.
inline constexpr std::chrono::milliseconds kDefaultReplyTimeout{kMoveTimeMs + 4000};

using Lines = std::vector<std::string>;
// Asked now and then during a search; true stops it.
using CancelCheck = std::function<bool()>;

class UciEngine {
 public:
  // Spawns `path`, completes the UCI handshake and sets Threads and Hash (64 MB). Fails with
  // "Stockfish introuvable ({path}) : {error}" when it cannot be spawned.
  static Result<UciEngine, std::string> start(const std::string& path,
                                              std::chrono::milliseconds replyTimeout = kDefaultReplyTimeout,
                                              int threads = kDefaultThreads);

  Result<Done, std::string> send(std::string_view command) { return process_.send(command); }
  Result<Lines, std::string> read_until(std::string_view prefix) {
    return process_.read_until(prefix, replyTimeout_);
  }

  // One search: the lines printed after "go", up to and including "bestmove". Depth is clamped
  // to kMinDepth..kMaxDepth and multipv to kMinMultiPv..kMaxMultiPv; a FEN the engine should not
  // see fails with "FEN invalide" before anything is written. When `cancelled` turns true the
  // search is stopped and fails with kSearchCancelled once the engine has answered "bestmove".
  Result<Lines, std::string> analyze(std::string_view fen, uint32_t depth, uint32_t multipv,
                                     const CancelCheck& cancelled = {});

  pid_t pid() const { return process_.pid(); }

 private:
  UciEngine(UciProcess process, std::chrono::milliseconds replyTimeout)
      : process_(std::move(process)), replyTimeout_(replyTimeout) {}

  UciProcess process_;
  std::chrono::milliseconds replyTimeout_;
};

// Checks a FEN before it reaches the engine: at most 100 bytes, no control character, and a
// legal position for the rules core (a malformed position can crash the engine).
bool isAcceptableFen(std::string_view fen);

// The line that sets the engine's position: "position fen " and the core's own FEN of the
// position read from `fen`, never the caller's text, so castling rights without their rook or an
// en-passant square no pawn can take never reach the engine (either can crash it). Fails with
// kInvalidFen when `fen` is not acceptable.
Result<std::string, std::string> positionCommand(std::string_view fen);

}  // namespace pawnforge::native
