// A language model's answer checked against a position: "FEN\nANSWER" inputs. Any text is read
// without crashing; every reported piece mention names a square and a piece word, each once; the
// facts of the position never exceed their cap.
#include <algorithm>
#include <cstdint>
#include <string>

#include "chess/fen.h"
#include "coach/grounding_check.h"
#include "coach/position_facts.h"
#include "fuzz_support.h"

using namespace pawnforge;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto [pos, text] = fuzz::splitPositionAndText(fuzz::asText(data, size));
  const std::string fen = chess::writeFen(pos);
  const std::vector<coach::AllowedMove> allowed{{fen, "e2e4"}, {fen, std::string(text.substr(0, 4))}};
  const auto mentions = coach::findUngroundedMentions(text, fen, allowed);
  for (std::size_t i = 0; i < mentions.size(); ++i) {
    if (std::find(mentions.begin(), mentions.begin() + i, mentions[i]) != mentions.begin() + i) {
      fuzz::failRoundTrip("a mention reported twice", mentions[i]);
    }
    if (mentions[i].size() < 5) fuzz::failRoundTrip("a mention too short to name two squares or a piece", mentions[i]);
  }
  if (coach::positionFacts(fen, pos.turn()).size() > coach::kMaxFacts) fuzz::failRoundTrip("too many facts", fen);
  if (coach::describeBoard(fen).empty()) fuzz::failRoundTrip("no inventory for a legal position", fen);
  return 0;
}
