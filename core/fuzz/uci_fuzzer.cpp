// UCI moves: "FEN\nUCI" inputs. Any text reads without crashing; a move read writes back as the
// same text (promotion letter in lower case); every legal move written reads back unchanged, and
// playing a fuzzed legal move leaves a position whose FEN re-reads.
#include <cctype>
#include <cstdint>
#include <string>

#include "chess/fen.h"
#include "chess/notation.h"
#include "fuzz_support.h"

using namespace pawnforge::chess;
using pawnforge::fuzz::failRoundTrip;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto [pos, text] = pawnforge::fuzz::splitPositionAndText(pawnforge::fuzz::asText(data, size));
  if (auto move = readUciMove(text)) {
    std::string expected(text);
    if (expected.size() == 5) expected[4] = static_cast<char>(std::tolower(static_cast<unsigned char>(expected[4])));
    if (writeUciMove(*move) != expected) failRoundTrip("writeUciMove(readUciMove(t)) != t", expected);
    if (pos.isLegal(*move)) {
      Position next = pos;
      next.play(*move);
      const std::string fen = writeFen(next);
      if (!tryPositionFromFen(fen)) failRoundTrip("position after a legal move does not re-read", fen);
    }
  }
  MoveList moves;
  pos.legalMoves(moves);
  for (const Move& move : moves) {
    const std::string uci = writeUciMove(move);
    auto back = readUciMove(uci);
    if (!back || *back != move) failRoundTrip("readUciMove(writeUciMove(m)) != m", uci);
  }
  return 0;
}
