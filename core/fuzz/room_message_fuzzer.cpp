// Room messages are outside input: any frame must read without a crash, and the same with or
// without a JSON tree. Lines of the input are frames sent one after the other to one room,
// alternately by its two seats; every accepted step must leave a room whose state can be
// written, and whose stored form reads back the same.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "json/room_json.h"

using namespace pawnforge;
using records::Json;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::asText(data, size);
  online::CreateRoom opening;
  opening.who = {"fuzz-window", "0123456789abcdef", "Fuzz", std::nullopt};
  online::Room room = online::openRoom("PF-FUZZ00", "0", opening, 0.25, 0);
  match::Millis now = 0;
  int sender = 0;
  std::size_t start = 0;
  while (start <= input.size()) {
    const auto end = std::min(input.find('\n', start), input.size());
    const auto frame = input.substr(start, end - start);
    start = end + 1;
    now += 700;
    const auto seat = static_cast<chess::Color>(sender++ % 2);
    auto message = records::readClientMessage(frame);
    // Flat frames are read without a JSON tree: the answer must be the tree's, word for word.
    const auto throughTree = records::readClientMessageThroughTree(frame);
    if (static_cast<bool>(message) != static_cast<bool>(throughTree) ||
        (message ? !(*message == *throughTree) : message.error() != throughTree.error())) {
      fuzz::failRoundTrip("flat reading", frame);
    }
    if (!message) continue;
    if (auto* join = std::get_if<online::JoinRoom>(&*message)) {
      if (online::normalizeRoomCode(join->roomCode) != join->roomCode) fuzz::failRoundTrip("room code", join->roomCode);
      online::takeSeat(room, join->who, now);
    } else if (auto* move = std::get_if<online::MakeMove>(&*message)) {
      online::playRoomMove(room, seat, move->uci, now);
    } else if (std::holds_alternative<online::Resign>(*message)) {
      online::resignRoom(room, seat, now);
    } else if (std::holds_alternative<online::Rematch>(*message)) {
      online::voteRematch(room, seat, std::to_string(now), now);
    } else if (auto* create = std::get_if<online::CreateRoom>(&*message)) {
      room = online::openRoom("PF-FUZZ00", "0", *create, 0.75, now);
    }
    online::judgeRoomClock(room, now);
    const auto state = records::roomStateJson(room, seat, now);
    if (state["movesUci"].size() != state["movesSan"].size()) fuzz::failRoundTrip("moves", records::frameText(state));
    const auto stored = records::roomStoreJson(room);
    auto back = records::roomFromStoreJson(Json::parse(records::frameText(stored)));
    if (!back || records::roomStoreJson(*back) != stored) fuzz::failRoundTrip("store", records::frameText(stored));
  }
  return 0;
}
