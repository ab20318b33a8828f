// The engine driver's input: whatever text a caller gives as a FEN, the line the engine receives
// is "position fen " and the core's own FEN of the position read from it (one line, no control
// character, castling rights only with their rook, an en-passant square only when a pawn can take),
// or nothing at all.
#include <cstdint>
#include <string>

#include "chess/fen.h"
#include "chess/rules.h"
#include "fuzz_support.h"
#include "native/uci_engine.h"

using namespace pawnforge;

namespace {

constexpr std::string_view kPrefix = "position fen ";

void check(bool ok, const char* what, const std::string& command) {
  if (!ok) fuzz::failRoundTrip(what, command);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::asText(data, size);
  auto command = native::positionCommand(text);
  if (!command) {
    check(command.error() == native::kInvalidFen, "refusal is not \"FEN invalide\"", command.error());
    return 0;
  }
  check(command->starts_with(kPrefix), "command does not set a position", *command);
  for (unsigned char c : *command) check(c >= 0x20 && c < 0x7f, "command holds a control or non-ASCII byte", *command);

  // Exactly the core's text for the caller's position, and a text the core writes back unchanged.
  const std::string fen = command->substr(kPrefix.size());
  auto given = chess::tryPositionFromFen(text);
  check(given.has_value(), "accepted text the core does not read", *command);
  check(chess::writeFen(*given) == fen, "sent FEN is not the core's", *command);
  auto sent = chess::tryPositionFromFen(fen);
  check(sent.has_value(), "sent FEN does not re-read", *command);
  check(chess::writeFen(*sent) == fen, "sent FEN is not written back the same", *command);

  // Every castling right has its rook on its side of the king, on the back rank.
  const auto setup = sent->toSetup();
  for (chess::Square rook = 0; rook < 64; ++rook) {
    if (!(setup.castlingRooks & (chess::Bitboard{1} << rook))) continue;
    const auto piece = setup.board[rook];
    check(piece && piece->role == chess::Role::Rook, "castling right without its rook", *command);
  }
  // An en-passant square only when a capture there is legal.
  if (setup.epSquare) {
    bool capture = false;
    const std::string target = chess::squareName(*setup.epSquare);
    for (const auto& [from, targets] : chess::legalDestinations(*sent)) {
      chess::Square origin = 0;
      while (origin < 64 && chess::squareName(origin) != from) ++origin;
      const auto mover = setup.board[origin];
      if (!mover || mover->role != chess::Role::Pawn) continue;
      for (const auto& to : targets) capture = capture || to == target;
    }
    check(capture, "en-passant square no pawn can take", *command);
  }
  return 0;
}
