// The room's own rules beside the match module: codes, the reader (its defaults, flat frames read
// as through a JSON tree), seats by identity, and a finished state that always names its result.
#include <gtest/gtest.h>

#include "json/match_json.h"
#include "json/room_json.h"
#include "online/room_code.h"

namespace pawnforge::online {
namespace {

CreateRoom creator(PreferredColor color) {
  CreateRoom request;
  request.who = {"alice-window", "a1a1a1a1a1a1a1a1", "Alice", std::nullopt};
  request.preferredColor = color;
  return request;
}

TEST(RoomGame, CodesUseTheAlphabetWithoutLookAlikes) {
  double next = 0;
  const UniformSource random = [&] { return next = next + 0.37 - (next + 0.37 >= 1 ? 1 : 0); };
  for (int i = 0; i < 50; ++i) {
    const auto code = makeRoomCode(random);
    ASSERT_EQ(code.size(), 9u);
    EXPECT_EQ(code.substr(0, 3), "PF-");
    EXPECT_EQ(code.find_first_not_of(kRoomCodeAlphabet, 3), std::string::npos) << code;
  }
  EXPECT_EQ(makeRoomCode([] { return 0.999999; }), "PF-999999");
  EXPECT_EQ(normalizeRoomCode("  pf-abc234\t"), "PF-ABC234");
}

TEST(RoomGame, TheReaderFillsTheDefaultsOfACreate) {
  auto message = records::readClientMessage(
      R"({"type":"create_room","sessionId":"alice-window","clientId":"a1a1a1a1a1a1a1a1","playerName":"Alice"})");
  ASSERT_TRUE(message);
  const auto& create = std::get<CreateRoom>(*message);
  EXPECT_EQ(create.initialSeconds, 300);
  EXPECT_EQ(create.incrementSeconds, 2);
  EXPECT_EQ(create.preferredColor, PreferredColor::Random);
}

// Moves, resignations and votes in the flat form are read without a JSON tree; every frame,
// flat or not, must read exactly as through the tree (the message, or the same refusal).
TEST(RoomGame, FlatFramesReadAsThroughTheTree) {
  const char* frames[] = {
      R"({"type":"make_move","sessionId":"alice-window","roomCode":"PF-ABC234","uci":"e2e4"})",
      R"( { "type" : "make_move" , "roomCode":" pf-abc234 ","sessionId":"alice-window","uci":"e7e8q","extra":"x"} )",
      R"({"type":"make_move","sessionId":"alice-window","roomCode":"PF-ABC234","uci":"e2e4","uci":"d2d4"})",
      R"({"type":"make_move","sessionId":"alice-window","roomCode":"PF-ABC234","uci":"e2"})",
      R"({"type":"make_move","sessionId":"alice-window","roomCode":"PF-ABC234","uci":4})",
      R"({"type":"make_move","sessionId":"alice-window","roomCode":"PF-ABC234","uci":null})",
      R"({"type":"make_move","sessionId":"alice-window","roomCode":"PF-ABC234","uci":"e2\u00654"})",
      R"({"type":"make_move","sessionId":"alice-window","roomCode":"PF-ABC234"})",
      R"({"type":"make_move","sessionId":"abc","roomCode":"PF-ABC234","uci":"e2e4"})",
      R"({"type":"make_move","sessionId":"alice-window","roomCode":"PF-ABC234","uci":"e2e4"} x)",
      R"({"type":"make_move","sessionId":"alice-window","roomCode":"PF-ABC234","uci":"e2e4")",
      R"({"type":"resign","sessionId":"alice-window","roomCode":"PF-ABC234"})",
      R"({"type":"rematch","sessionId":"alice-window","roomCode":"ab"})",
      R"({"type":"rematch","roomCode":"PF-ABC234"})",
      R"({"type":"dance","sessionId":"alice-window"})",
      R"({"sessionId":"alice-window"})",
      R"({})",
      R"({"type":"ping","ts":12})",
      "{\"type\":\"make_move\",\"sessionId\":\"caf\xc3\xa9-window\",\"roomCode\":\"PF-ABC234\",\"uci\":\"e2e4\"}",
      "{\"type\":\"make_move\",\"sessionId\":\"alice\twindow\",\"roomCode\":\"PF-ABC234\",\"uci\":\"e2e4\"}",
  };
  for (const char* frame : frames) {
    const auto quick = records::readClientMessage(frame);
    const auto tree = records::readClientMessageThroughTree(frame);
    ASSERT_EQ(static_cast<bool>(quick), static_cast<bool>(tree)) << frame;
    if (quick) EXPECT_TRUE(*quick == *tree) << frame;
    else EXPECT_EQ(quick.error(), tree.error()) << frame;
  }
  const auto move = records::readClientMessage(frames[1]);
  ASSERT_TRUE(move);
  EXPECT_EQ(std::get<MakeMove>(*move).roomCode, "PF-ABC234");
  EXPECT_EQ(std::get<MakeMove>(*move).uci, "e7e8q");
}

TEST(RoomGame, SeatsBelongToTheSessionAndClientPair) {
  Room room = openRoom("PF-ABC234", "g1", creator(PreferredColor::Random), 0.7, 0);
  EXPECT_EQ(seatOf(room, "alice-window", "a1a1a1a1a1a1a1a1"), chess::Color::Black);
  EXPECT_EQ(roomStatus(room), RoomStatus::Waiting);
  const Identity stranger{"alice-window", "ffffffffffffffff", "Mallory", std::nullopt};
  EXPECT_EQ(takeSeat(room, stranger, 10), chess::Color::White);
  const Identity late{"carol-window", "c3c3c3c3c3c3c3c3", "Carol", std::nullopt};
  EXPECT_EQ(takeSeat(room, late, 20), std::nullopt);
  EXPECT_EQ(playRoomMove(room, chess::Color::Black, "e7e5", 30), "Ce n'est pas ton tour.");
  EXPECT_EQ(playRoomMove(room, chess::Color::White, "e2e4", 30), std::nullopt);
}

// The server's flag timer is set for the earliest flag and kept through the next moves: no move
// may bring a flag before it.
TEST(RoomGame, TheEarliestFlagComesNoLaterThanTheFlagsOfTheNextMoves) {
  CreateRoom request = creator(PreferredColor::White);
  request.initialSeconds = 60;
  request.incrementSeconds = 0;
  Room room = openRoom("PF-ABC234", "g1", request, 0, 0);
  takeSeat(room, {"bob-window", "b2b2b2b2b2b2b2b2", "Bob", std::nullopt}, 0);
  EXPECT_EQ(untilEarliestFlag(room, 0), std::nullopt);
  ASSERT_EQ(playRoomMove(room, chess::Color::White, "e2e4", 1000), std::nullopt);
  ASSERT_EQ(playRoomMove(room, chess::Color::Black, "e7e5", 21000), std::nullopt);
  EXPECT_EQ(untilRoomFlag(room, 21000), 60000);
  EXPECT_EQ(untilEarliestFlag(room, 21000), 40000);  // Black's, whose clock runs from White's next move
  ASSERT_EQ(playRoomMove(room, chess::Color::White, "g1f3", 50000), std::nullopt);
  EXPECT_EQ(untilRoomFlag(room, 50000), 40000);
  EXPECT_GE(50000 + *untilRoomFlag(room, 50000), 21000 + 40000);
}

TEST(RoomGame, AFinishedStateAlwaysNamesItsResult) {
  Room room = openRoom("PF-ABC234", "g1", creator(PreferredColor::White), 0, 0);
  takeSeat(room, {"bob-window", "b2b2b2b2b2b2b2b2", "Bob", std::nullopt}, 0);
  room.match.end = match::GameEnd{match::EndReason::Repetition, std::nullopt};
  const auto state = records::roomStateJson(room, std::nullopt, 0);
  EXPECT_EQ(state["status"], "finished");
  EXPECT_EQ(state["winner"], "draw");
  EXPECT_EQ(state["reason"], "repetition");
  EXPECT_EQ(state["yourColor"], "spectator");
}

// The state and the stored room are written as text by hand: whatever a player typed as a name
// must come out as valid JSON, each recipient's ending must close the same object, and the
// stored text must read back into the same room.
TEST(RoomGame, HandWrittenStateAndStoreTextsStayValidJson) {
  CreateRoom request = creator(PreferredColor::White);
  request.who.playerName = "Al\"ice\\ \x01 \xC3\xA9 \xFF";  // quote, backslash, control, é, invalid UTF-8
  PlayerProfile profile;
  profile.avatar = "rook";
  profile.bio = "« bio »";
  request.who.profile = profile;
  Room room = openRoom("PF-ABC234", "g1", request, 0, 0);
  takeSeat(room, {"bob-window", "b2b2b2b2b2b2b2b2", "Bob", std::nullopt}, 0);
  for (const char* uci : {"e2e4", "e7e5", "g1f3"}) ASSERT_EQ(playRoomMove(room, room.tree.getStatus().turn, uci, 1000), std::nullopt);

  const auto opening = records::roomStateOpening(room, 1500);
  for (const auto viewer : {std::optional<chess::Color>(chess::Color::White), std::optional<chess::Color>(chess::Color::Black),
                            std::optional<chess::Color>()}) {
    const auto state = records::Json::parse(opening + std::string(records::roomStateEnding(viewer)), nullptr, false);
    ASSERT_FALSE(state.is_discarded());
    EXPECT_EQ(state["yourColor"], viewer ? std::string(chess::colorName(*viewer)) : "spectator");
    EXPECT_EQ(state["movesSan"], records::Json::array({"e4", "e5", "Nf3"}));
    EXPECT_EQ(state["clocks"]["activeColor"], "black");
    EXPECT_EQ(state["profiles"]["white"]["bio"], "« bio »");
    EXPECT_TRUE(state["profiles"]["black"].is_null());
    EXPECT_TRUE(state["winner"].is_null());
  }
  const auto stored = records::roomStoreText(room);
  const auto back = records::roomFromStoreJson(records::Json::parse(stored));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(records::roomStoreText(*back), stored);
  EXPECT_EQ(back->seats[0]->name, records::Json::parse(opening + "}")["players"]["white"]);

  // Finished, with a vote: the stored match is the match module's own record, and reads back.
  room.match.end = match::GameEnd{match::EndReason::Resign, chess::Color::Black};
  room.rematchVotes[1] = true;
  const auto finished = records::roomStoreText(room);
  EXPECT_EQ(records::Json::parse(finished)["match"], records::toJson(room.match));
  const auto reread = records::roomFromStoreJson(records::Json::parse(finished));
  ASSERT_TRUE(reread) << reread.error();
  EXPECT_EQ(reread->match, room.match);
  EXPECT_EQ(records::roomStoreText(*reread), finished);
}

// The move lists kept from one state to the next must read as the lists written whole, move after
// move, across a rematch (a new game whose node ids start over) and when they were left behind.
TEST(RoomGame, KeptMoveListsMatchTheListsWrittenWhole) {
  Room room = openRoom("PF-ABC234", "g1", creator(PreferredColor::White), 0, 0);
  takeSeat(room, {"bob-window", "b2b2b2b2b2b2b2b2", "Bob", std::nullopt}, 0);
  records::RoomMovesText kept;
  auto expectSameState = [&](const std::string& context) {
    records::followRoomMoves(kept, room);
    EXPECT_EQ(records::roomStateOpening(room, 2000, kept), records::roomStateOpening(room, 2000)) << context;
  };
  expectSameState("no move yet");
  // Both stop following after the first move; the second is looked at again in the next game,
  // whose first move has the same node id.
  records::RoomMovesText behind;
  records::RoomMovesText fromTheLastGame;
  for (const char* uci : {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5"}) {
    ASSERT_EQ(playRoomMove(room, room.tree.turn(), uci, 1000), std::nullopt) << uci;
    expectSameState(uci);
    if (behind.nodeId.empty()) records::followRoomMoves(behind, room);
    if (fromTheLastGame.nodeId.empty()) records::followRoomMoves(fromTheLastGame, room);
  }
  expectSameState("no change");
  records::followRoomMoves(behind, room);
  EXPECT_EQ(behind.uci, kept.uci);
  EXPECT_EQ(behind.san, kept.san);

  ASSERT_EQ(resignRoom(room, chess::Color::Black, 1500), std::nullopt);
  ASSERT_EQ(voteRematch(room, chess::Color::White, "g2", 1600), std::nullopt);
  ASSERT_EQ(voteRematch(room, chess::Color::Black, "g3", 1700), std::nullopt);
  expectSameState("rematch");
  EXPECT_EQ(kept.uci, "[]");
  ASSERT_EQ(playRoomMove(room, room.tree.turn(), "d2d4", 1800), std::nullopt);
  expectSameState("first move of the rematch");
  EXPECT_EQ(kept.san, R"(["d4"])");
  records::followRoomMoves(fromTheLastGame, room);
  EXPECT_EQ(fromTheLastGame.san, R"(["d4"])");
}

}  // namespace
}  // namespace pawnforge::online
