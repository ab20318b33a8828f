// FEN: any text reads without crashing, and a legal position written back re-reads to the same
// position, written the same way.
#include <cstdint>
#include <string>

#include "chess/fen.h"
#include "chess/rules.h"
#include "fuzz_support.h"

using namespace pawnforge::chess;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = pawnforge::fuzz::asText(data, size);
  auto setup = readFen(text);
  if (!setup) return 0;
  auto pos = Position::fromSetup(*setup);
  if (!pos) return 0;
  const std::string fen = writeFen(*pos);
  auto again = positionFromFen(fen);
  if (!again) pawnforge::fuzz::failRoundTrip("written FEN does not re-read", fen);
  if (!(*again == *pos)) pawnforge::fuzz::failRoundTrip("re-read position differs", fen);
  if (writeFen(*again) != fen) pawnforge::fuzz::failRoundTrip("FEN written twice differs", fen);
  return 0;
}
