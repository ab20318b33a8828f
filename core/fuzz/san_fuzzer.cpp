// SAN: "FEN\nSAN" inputs. Reading any text never crashes and gives only legal moves; every legal
// move written as SAN reads back as that move (castling in its king-onto-rook form).
#include <cstdint>
#include <string>

#include "chess/notation.h"
#include "fuzz_support.h"

using namespace pawnforge::chess;
using pawnforge::fuzz::failRoundTrip;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto [pos, text] = pawnforge::fuzz::splitPositionAndText(pawnforge::fuzz::asText(data, size));
  if (auto move = readSan(pos, text)) {
    if (!pos.isLegal(*move)) failRoundTrip("readSan gave an illegal move", writeUciMove(*move));
    writeSan(pos, *move);
  }
  MoveList moves;
  pos.legalMoves(moves);
  for (const Move& move : moves) {
    const std::string san = writeSan(pos, move);
    auto back = readSan(pos, san);
    if (!back || *back != pos.normalize(move)) failRoundTrip("readSan(writeSan(m)) != m", san);
  }
  return 0;
}
