// Server answers and stored library entries are outside input: any JSON must read without a
// crash, and whatever a reader accepts must write back to a form it reads again unchanged.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "json/chesscom_json.h"
#include "json/library_json.h"
#include "json/records_json.h"

using namespace pawnforge;
using records::Json;

namespace {

template <class Reader>
void roundTrip(const Json& json, const char* what, Reader reader) {
  auto first = reader(json);
  if (!first) return;
  const Json written = records::toJson(*first);
  auto again = reader(written);
  if (!again || records::toJson(*again) != written) fuzz::failRoundTrip(what, written.dump());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::asText(data, size);
  const Json json = Json::parse(text.begin(), text.end(), nullptr, false);
  if (json.is_discarded()) return 0;
  roundTrip(json, "analysis result", records::analysisResultFromJson);
  roundTrip(json, "bot move", records::botMoveFromJson);
  roundTrip(json, "game review", records::gameReviewFromJson);
  roundTrip(json, "saved game", records::savedGameFromJson);
  for (auto reader : {records::chessComProfileFromJson, records::scanReportFromJson}) {
    auto checked = reader(json);
    if (checked && *checked != json) fuzz::failRoundTrip("Chess.com record", json.dump());
  }
  if (auto recent = records::recentGameFromJson(json)) {
    // An entry made from a game the reader accepted is one the library takes.
    auto entry = library::chessComEntry(*recent, "");
    if (entry && !records::savedGameFault(records::toJson(*entry)).empty()) {
      fuzz::failRoundTrip("Chess.com entry", records::toJson(*entry).dump());
    }
  }
  return 0;
}
