// The room service at /ws against a real server process, with a real WebSocket client: seating,
// games to their ends, rematches, spectators, reconnection, refusals, limits, malformed frames,
// and a server killed mid-game and started again on the same store.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <filesystem>
#include <thread>

#include "room_client.h"
#include "test_support.h"

namespace pawnforge::server::testing {
namespace {

namespace fs = std::filesystem;

const std::string kAliceSession = "alice-window-1";
const std::string kAliceClient = "a1a1a1a1a1a1a1a1a1a1a1a1";
const std::string kBobSession = "bob-window-1";
const std::string kBobClient = "b2b2b2b2b2b2b2b2b2b2b2b2";

// A server whose rooms are kept in a store of its own.
struct RoomServer {
  explicit RoomServer(std::vector<std::string> extra = {}, fs::path storeDir = {}) {
    store = (storeDir.empty() ? web.base : storeDir) / "rooms.sqlite";
    std::vector<std::string> args{"--web", web.root.string(), "--engines", "1", "--rooms-store", store.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    process = std::make_unique<ServerProcess>(args);
  }
  unsigned short port() const { return process->port(); }
  WebRoot web;
  fs::path store;
  std::unique_ptr<ServerProcess> process;
};

// Where a change may be found in the store: the room's own row only, or that row and the moves
// logged after it.
enum class Kept { RowOrLog, Row };

// True once another reader of the store finds `text` where `kept` says (looked at once, then
// again until `within` has passed).
bool storedWith(const fs::path& store, const std::string& code, const std::string& text, Kept kept = Kept::RowOrLog,
                std::chrono::seconds within = std::chrono::seconds(5)) {
  sqlite3* db = nullptr;
  bool found = false;
  if (sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 1000);
    const auto until = std::chrono::steady_clock::now() + within;
    for (bool first = true; !found && (first || std::chrono::steady_clock::now() < until); first = false) {
      sqlite3_stmt* select = nullptr;
      const char* sql = kept == Kept::Row
                            ? "SELECT state FROM rooms WHERE code = ?1"
                            : "SELECT state FROM rooms WHERE code = ?1 UNION ALL SELECT uci FROM moves WHERE code = ?1";
      if (sqlite3_prepare_v2(db, sql, -1, &select, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(select, 1, code.c_str(), -1, SQLITE_TRANSIENT);
        while (!found && sqlite3_step(select) == SQLITE_ROW) {
          const auto* row = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
          found = row && std::string_view(row).find(text) != std::string_view::npos;
        }
      }
      sqlite3_finalize(select);
      if (!found && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  sqlite3_close_v2(db);
  return found;
}

// Alice creates (as `color`), Bob joins; both have read the state that seats them both.
struct Table {
  Table(unsigned short port, const std::string& color = "white", int initial = 300, int increment = 2)
      : alice(port), bob(port) {
    alice.send(RoomClient::create(kAliceSession, kAliceClient, "Alice", color, initial, increment));
    const auto created = alice.nextState();
    code = created.value("roomCode", std::string());
    bob.send(RoomClient::join(kBobSession, kBobClient, "Bob", code));
    bobState = bob.nextState();
    aliceState = alice.nextState();
  }
  // The side to move plays; answers the state both then hold.
  RoomJson play(RoomClient& mover, const std::string& session, const std::string& uci) {
    mover.send(RoomClient::act("make_move", session, code, uci));
    auto state = alice.nextState();
    bob.nextState();
    return state;
  }
  RoomClient alice;
  RoomClient bob;
  std::string code;
  RoomJson aliceState;
  RoomJson bobState;
};

TEST(Rooms, CreateSeatsTheCreatorAndAJoinerStartsTheGame) {
  RoomServer server;
  RoomClient alice(server.port());
  ASSERT_TRUE(alice.connected());
  alice.send(RoomClient::create(kAliceSession, kAliceClient, "Alice", "black", 180, 2));
  const auto created = alice.nextState();
  ASSERT_FALSE(created.is_null());
  const std::string code = created["roomCode"];
  // "PF-" and six characters without look-alikes.
  EXPECT_EQ(code.size(), 9u);
  EXPECT_EQ(code.substr(0, 3), "PF-");
  EXPECT_EQ(code.find_first_of("01ILO", 3), std::string::npos);
  EXPECT_EQ(created["status"], "waiting");
  EXPECT_EQ(created["yourColor"], "black");
  EXPECT_EQ(created["players"]["black"], "Alice");
  EXPECT_TRUE(created["players"]["white"].is_null());
  EXPECT_EQ(created["clocks"]["whiteMs"], 180000);
  EXPECT_TRUE(created["clocks"]["activeColor"].is_null());
  EXPECT_EQ(created["profiles"]["black"]["stats"]["games"], 3);

  // Typed in lower case with spaces around it, the code still finds the room.
  RoomClient bob(server.port());
  std::string typed = code;
  for (char& c : typed) c = static_cast<char>(std::tolower(c));
  bob.send(RoomClient::join(kBobSession, kBobClient, "Bob", "  " + typed + " "));
  const auto joined = bob.nextState();
  EXPECT_EQ(joined["yourColor"], "white");
  EXPECT_EQ(joined["status"], "active");
  const auto toAlice = alice.nextState();
  EXPECT_EQ(toAlice["players"]["white"], "Bob");
  EXPECT_EQ(toAlice["yourColor"], "black");

  // A third window watches; nobody's identifiers ever travel to anybody.
  RoomClient carol(server.port());
  carol.send(RoomClient::join("carol-window", "c3c3c3c3c3c3c3c3c3c3c3c3", "Carol", code));
  const auto watching = carol.nextState();
  EXPECT_EQ(watching["yourColor"], "spectator");
  for (const auto& state : {created, joined, toAlice, watching}) {
    const auto text = state.dump();
    for (const auto& secret : {kAliceSession, kAliceClient, kBobSession, kBobClient}) {
      EXPECT_EQ(text.find(secret), std::string::npos) << text;
    }
  }
}

TEST(Rooms, AWholeGameToCheckmateWithRefusalsOnTheWay) {
  RoomServer server;
  Table table(server.port());
  ASSERT_EQ(table.aliceState["yourColor"], "white");
  RoomClient carol(server.port());
  carol.send(RoomClient::join("carol-window", "c3c3c3c3c3c3c3c3c3c3c3c3", "Carol", table.code));
  carol.nextState();

  table.bob.send(RoomClient::act("make_move", kBobSession, table.code, "e7e5"));
  EXPECT_EQ(table.bob.nextError(), "Ce n'est pas ton tour.");
  table.alice.send(RoomClient::act("make_move", kAliceSession, table.code, "e2e5"));
  EXPECT_EQ(table.alice.nextError(), "Coup illégal : e2e5.");
  carol.send(RoomClient::act("make_move", "carol-window", table.code, "f2f3"));
  EXPECT_EQ(carol.nextError(), "Tu regardes cette partie : seuls les joueurs peuvent agir.");
  // Another window's session id in a message does not lend its seat.
  carol.send(RoomClient::act("make_move", kAliceSession, table.code, "f2f3"));
  EXPECT_EQ(carol.nextError(), "Session inconnue dans cette salle.");

  auto state = table.play(table.alice, kAliceSession, "f2f3");
  EXPECT_EQ(state["clocks"]["activeColor"], "black");
  EXPECT_EQ(carol.nextState()["movesSan"], RoomJson::array({"f3"}));
  table.play(table.bob, kBobSession, "e7e5");
  table.play(table.alice, kAliceSession, "g2g4");
  state = table.play(table.bob, kBobSession, "d8h4");
  EXPECT_EQ(state["status"], "finished");
  EXPECT_EQ(state["winner"], "black");
  EXPECT_EQ(state["reason"], "checkmate");
  EXPECT_EQ(state["movesUci"], RoomJson::array({"f2f3", "e7e5", "g2g4", "d8h4"}));
  EXPECT_EQ(state["movesSan"].back(), "Qh4#");
  EXPECT_TRUE(state["clocks"]["activeColor"].is_null());

  table.alice.send(RoomClient::act("make_move", kAliceSession, table.code, "a2a3"));
  EXPECT_EQ(table.alice.nextError(), "La partie est terminée.");
  table.alice.send(RoomClient::act("resign", kAliceSession, table.code));
  EXPECT_EQ(table.alice.nextError(), "La partie est terminée.");
}

TEST(Rooms, AFlagFallsWhileNobodySendsAnything) {
  RoomServer server;
  Table table(server.port(), "white", 30, 0);
  table.play(table.alice, kAliceSession, "e2e4");
  // Beside it, a room whose flag moves later after a reply: the wait armed for Black's flag
  // wakes first and must wait again for White's.
  Table replied(server.port(), "white", 30, 0);
  replied.play(replied.alice, kAliceSession, "e2e4");
  std::this_thread::sleep_for(std::chrono::seconds(1));
  replied.play(replied.bob, kBobSession, "e7e5");
  // Black's 30 seconds run out; nobody sends a thing meanwhile.
  const auto state = table.alice.next("room_state", std::chrono::seconds(40));
  ASSERT_FALSE(state.is_null());
  EXPECT_EQ(state["status"], "finished");
  EXPECT_EQ(state["reason"], "timeout");
  EXPECT_EQ(state["winner"], "white");
  EXPECT_EQ(state["clocks"]["blackMs"], 0);
  EXPECT_EQ(table.bob.nextState()["reason"], "timeout");

  const auto late = replied.alice.next("room_state", std::chrono::seconds(10));
  ASSERT_FALSE(late.is_null());
  EXPECT_EQ(late["reason"], "timeout");
  EXPECT_EQ(late["winner"], "black");
  EXPECT_EQ(late["clocks"]["whiteMs"], 0);
}

TEST(Rooms, ResignationThenARematchWithColoursSwapped) {
  RoomServer server;
  Table table(server.port());
  table.alice.send(RoomClient::act("rematch", kAliceSession, table.code));
  EXPECT_EQ(table.alice.nextError(), "La revanche se propose une fois la partie terminée.");
  table.play(table.alice, kAliceSession, "e2e4");
  table.bob.send(RoomClient::act("resign", kBobSession, table.code));
  auto state = table.alice.nextState();
  table.bob.nextState();
  EXPECT_EQ(state["status"], "finished");
  EXPECT_EQ(state["winner"], "white");
  EXPECT_EQ(state["reason"], "resign");
  const auto firstGame = state["gameId"];

  table.bob.send(RoomClient::act("rematch", kBobSession, table.code));
  state = table.alice.nextState();
  table.bob.nextState();
  EXPECT_EQ(state["rematchVotes"], (RoomJson{{"white", false}, {"black", true}}));
  EXPECT_EQ(state["gameId"], firstGame);

  table.alice.send(RoomClient::act("rematch", kAliceSession, table.code));
  state = table.alice.nextState();
  const auto bobState = table.bob.nextState();
  EXPECT_EQ(state["status"], "active");
  EXPECT_NE(state["gameId"], firstGame);
  EXPECT_TRUE(state["movesUci"].empty());
  EXPECT_EQ(state["yourColor"], "black");
  EXPECT_EQ(bobState["yourColor"], "white");
  EXPECT_EQ(state["players"]["white"], "Bob");
  EXPECT_EQ(state["rematchVotes"], (RoomJson{{"white", false}, {"black", false}}));
  // Bob now opens.
  state = table.play(table.bob, kBobSession, "d2d4");
  EXPECT_EQ(state["movesSan"], RoomJson::array({"d4"}));
}

TEST(Rooms, AReturningWindowGetsItsSeatBackAndAStrangerDoesNot) {
  RoomServer server;
  Table table(server.port());
  table.play(table.alice, kAliceSession, "e2e4");
  table.bob.close();

  // Same session, another installation: a stranger, who only watches.
  RoomClient stranger(server.port());
  stranger.send(RoomClient::join(kBobSession, "d4d4d4d4d4d4d4d4d4d4d4d4", "Mallory", table.code));
  EXPECT_EQ(stranger.nextState()["yourColor"], "spectator");
  stranger.send(RoomClient::act("make_move", kBobSession, table.code, "e7e5"));
  EXPECT_EQ(stranger.nextError(), "Tu regardes cette partie : seuls les joueurs peuvent agir.");

  RoomClient bobAgain(server.port());
  bobAgain.send(RoomClient::join(kBobSession, kBobClient, "Bob", table.code));
  const auto back = bobAgain.nextState();
  EXPECT_EQ(back["yourColor"], "black");
  EXPECT_EQ(back["movesUci"], RoomJson::array({"e2e4"}));
  bobAgain.send(RoomClient::act("make_move", kBobSession, table.code, "e7e5"));
  EXPECT_EQ(bobAgain.nextState()["movesUci"].size(), 2u);

  // A second connection with the same pair takes the seat over; the older one is let go for good.
  RoomClient bobThird(server.port());
  bobThird.send(RoomClient::join(kBobSession, kBobClient, "Bob", table.code));
  EXPECT_EQ(bobThird.nextState()["yourColor"], "black");
  EXPECT_EQ(bobAgain.closeCode(), 4403);
}

TEST(Rooms, AConnectionSitsInOneRoomAtATime) {
  RoomServer server;
  Table first(server.port());
  // Alice opens a second room from the same connection: the first one stops writing to her.
  first.alice.send(RoomClient::create(kAliceSession, kAliceClient, "Alice", "white"));
  const auto second = first.alice.nextState();
  ASSERT_NE(second["roomCode"], first.code);
  first.bob.send(RoomClient::act("make_move", kBobSession, first.code, "e7e5"));
  EXPECT_EQ(first.bob.nextError(), "Ce n'est pas ton tour.");
  first.alice.send(RoomClient::act("make_move", kAliceSession, first.code, "e2e4"));
  EXPECT_EQ(first.alice.nextError(), "Tu n'es pas dans cette salle : rejoins-la d'abord.");
  // Her seat in the first room waited for her.
  first.alice.send(RoomClient::join(kAliceSession, kAliceClient, "Alice", first.code));
  EXPECT_EQ(first.alice.nextState()["yourColor"], "white");
}

TEST(Rooms, AnUnknownRoomIsRefusedAndTheConnectionClosedFor4403) {
  RoomServer server;
  RoomClient client(server.port());
  client.send(RoomClient::join(kAliceSession, kAliceClient, "Alice", "PF-ZZZZZZ"));
  EXPECT_EQ(client.nextError(), "Salle introuvable : PF-ZZZZZZ. Vérifie le code.");
  EXPECT_EQ(client.closeCode(), 4403);
}

TEST(Rooms, MalformedFramesAreAnsweredWithoutHarmToTheRoom) {
  RoomServer server;
  Table table(server.port());
  struct Case {
    std::string frame;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"pas du json", "Message illisible : un objet JSON est attendu."},
      {"[1,2,3]", "Message illisible : un objet JSON est attendu."},
      {R"({"type":42})", "Champ invalide : type."},
      {R"({"type":"teleport"})", "Type de message inconnu."},
      {R"({"type":"make_move","sessionId":"alice-window-1","roomCode":")" + table.code + R"(","uci":7})",
       "Champ invalide : uci."},
      {R"({"type":"make_move","sessionId":"al","roomCode":"PF-AAAAAA","uci":"e2e4"})", "Champ invalide : sessionId."},
      {R"({"type":"create_room","sessionId":"alice-window-1","clientId":"NOT-HEX","playerName":"A"})",
       "Champ invalide : clientId."},
      {R"({"type":"create_room","sessionId":"alice-window-1","clientId":"a1a1a1a1a1a1a1a1","playerName":"A","initialSeconds":1e300})",
       "Champ invalide : initialSeconds."},
      {R"({"type":"create_room","sessionId":"alice-window-1","clientId":"a1a1a1a1a1a1a1a1","playerName":"A","incrementSeconds":99999999999999999999})",
       "Champ invalide : incrementSeconds."},
      {R"({"type":"create_room","sessionId":"alice-window-1","clientId":"a1a1a1a1a1a1a1a1","playerName":"A","initialSeconds":300.5})",
       "Champ invalide : initialSeconds."},
      {R"({"type":"join_room","sessionId":"alice-window-1","clientId":"a1a1a1a1a1a1a1a1","playerName":"A","roomCode":"PF-AAAAAA","profile":{"avatar":"knight","color":"amber","stats":{"games":-1,"wins":0,"draws":0,"losses":0}}})",
       "Champ invalide : profile.stats.games."},
      {R"({"type":"join_room","sessionId":"alice-window-1","clientId":"a1a1a1a1a1a1a1a1","playerName":"","roomCode":"PF-AAAAAA"})",
       "Champ invalide : playerName."},
  };
  for (const auto& c : cases) {
    table.alice.sendText(c.frame);
    EXPECT_EQ(table.alice.nextError(), c.error) << c.frame;
  }
  table.bob.sendBinary(std::string("\x00\x01\x02", 3));
  EXPECT_EQ(table.bob.nextError(), "Message illisible : un objet JSON est attendu.");

  // A frame over the limit closes that connection only (1009: too big), and so does a frame of
  // 1 MB (which the server stops reading at once, so the close may arrive as a reset); the room
  // plays on.
  RoomClient oversized(server.port());
  oversized.sendText(std::string(5000, 'x'));
  EXPECT_EQ(oversized.closeCode(), 1009);
  RoomClient flooder(server.port());
  flooder.sendText(std::string(1 << 20, 'x'));
  EXPECT_FALSE(flooder.nextFrame(std::chrono::seconds(5)).has_value());
  auto state = table.play(table.alice, kAliceSession, "e2e4");
  EXPECT_EQ(state["movesSan"], RoomJson::array({"e4"}));
}

TEST(Rooms, LimitsOnMessagesConnectionsAndSpectators) {
  RoomServer server({"--room-connections", "3", "--room-spectators", "1", "--room-messages", "5"});
  Table table(server.port());
  RoomClient carol(server.port());
  carol.send(RoomClient::join("carol-window", "c3c3c3c3c3c3c3c3c3c3c3c3", "Carol", table.code));
  EXPECT_EQ(carol.nextState()["yourColor"], "spectator");
  table.alice.nextState();
  table.bob.nextState();

  // A fourth connection from the same address is closed with the policy code.
  RoomClient dave(server.port());
  EXPECT_EQ(dave.nextError(), "Trop de connexions depuis ton adresse.");
  EXPECT_EQ(dave.closeCode(), 1008);

  // Carol floods: past the budget she is told so, then cut off; the players keep playing.
  for (int i = 0; i < 40; ++i) carol.sendText(R"({"type":"ping","ts":1})");
  EXPECT_EQ(carol.nextError(), "Trop de messages : attends un peu avant de rejouer.");
  EXPECT_EQ(carol.closeCode(), 1008);
  auto state = table.play(table.alice, kAliceSession, "e2e4");
  EXPECT_EQ(state["movesSan"], RoomJson::array({"e4"}));

  // One spectator at most: Carol's place is free again, a second watcher is refused (Bob leaves
  // first, so the address still has a connection to spare).
  RoomClient erin(server.port());
  erin.send(RoomClient::join("erin-window", "e5e5e5e5e5e5e5e5e5e5e5e5", "Erin", table.code));
  EXPECT_EQ(erin.nextState()["yourColor"], "spectator");
  table.bob.close();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  RoomClient frank(server.port());
  frank.send(RoomClient::join("frank-window", "f6f6f6f6f6f6f6f6f6f6f6f6", "Frank", table.code));
  EXPECT_EQ(frank.nextError(), "Cette salle est complète : trop de spectateurs pour l'instant.");
}

TEST(Rooms, ACreateBeyondTheRoomLimitIsRefused) {
  RoomServer server({"--max-rooms", "1"});
  RoomClient alice(server.port());
  alice.send(RoomClient::create(kAliceSession, kAliceClient, "Alice"));
  const auto first = alice.nextState();
  RoomClient bob(server.port());
  bob.send(RoomClient::create(kBobSession, kBobClient, "Bob"));
  EXPECT_EQ(bob.nextError(), "Le serveur a trop de salles ouvertes : réessaie dans quelques minutes.");
  // The refused creator can still join the open room.
  bob.send(RoomClient::join(kBobSession, kBobClient, "Bob", first["roomCode"]));
  EXPECT_EQ(bob.nextState()["status"], "active");
}

TEST(Rooms, PagesOfOtherOriginsAreRefused) {
  RoomServer server;
  RoomClient foreign(server.port(), "https://evil.example");
  EXPECT_FALSE(foreign.connected());
  RoomClient desktop(server.port(), "pawnforge://localhost");
  EXPECT_TRUE(desktop.connected());
}

TEST(Rooms, AServerKilledMidGameComesBackWithTheMovesAndTheClocks) {
  WebRoot keep;  // the store's folder outlives both servers
  std::string code;
  long long blackBefore = 0;
  {
    RoomServer server({}, keep.base);
    Table table(server.port(), "white", 300, 0);
    code = table.code;
    table.play(table.alice, kAliceSession, "e2e4");
    const auto state = table.play(table.bob, kBobSession, "c7c5");
    // Killed as soon as the store holds the last move (written a few milliseconds after it).
    table.alice.send(RoomClient::act("make_move", kAliceSession, code, "g1f3"));
    ASSERT_EQ(table.bob.nextState()["movesUci"].size(), 3u);
    ASSERT_TRUE(storedWith(server.store, code, "g1f3"));
    blackBefore = state["clocks"]["blackMs"];
    kill(server.process->pid(), SIGKILL);
    server.process->stop();
  }
  // Away for three seconds: nobody is charged for them.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  RoomServer again({}, keep.base);
  RoomClient bob(again.port());
  bob.send(RoomClient::join(kBobSession, kBobClient, "Bob", code));
  const auto state = bob.nextState();
  ASSERT_FALSE(state.is_null());
  EXPECT_EQ(state["yourColor"], "black");
  EXPECT_EQ(state["movesUci"], RoomJson::array({"e2e4", "c7c5", "g1f3"}));
  EXPECT_EQ(state["clocks"]["activeColor"], "black");
  EXPECT_EQ(state["clocks"]["whiteMs"].get<long long>() <= 300000, true);
  const long long blackNow = state["clocks"]["blackMs"];
  EXPECT_LE(blackNow, blackBefore);
  EXPECT_GT(blackNow, blackBefore - 2500) << "the time away was charged";
  bob.send(RoomClient::act("make_move", kBobSession, code, "d7d6"));
  EXPECT_EQ(bob.nextState()["movesSan"].back(), "d6");
}

// Moves are appended to a log that forgets them after a minute: before that, the room's own row
// must be written again, once its log is long and once it is old.
TEST(Rooms, ARoomIsWrittenWholeOnceItsLogOfMovesIsLongOrOld) {
  RoomServer server;
  Table table(server.port(), "white", 600, 0);
  const std::vector<std::string> moves{"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5a4", "g8f6", "e1g1",
                                       "f8e7", "f1e1", "b7b5", "a4b3", "d7d6", "c2c3", "e8g8", "h2h3", "c6a5",
                                       "b3c2", "c7c5", "d2d4", "d8c7", "b1d2", "c5d4", "c3d4", "a5c6"};
  for (std::size_t ply = 0; ply < moves.size(); ++ply) {
    table.play(ply % 2 == 0 ? table.alice : table.bob, ply % 2 == 0 ? kAliceSession : kBobSession, moves[ply]);
  }
  // Twenty-four moves in the log, then the room written whole with the twenty-fifth.
  EXPECT_TRUE(storedWith(server.store, table.code, R"("c5d4","c3d4")", Kept::Row));
  // The move after it waits in the log until the log is twenty seconds old.
  ASSERT_TRUE(storedWith(server.store, table.code, "a5c6"));
  EXPECT_FALSE(storedWith(server.store, table.code, R"("c3d4","a5c6")", Kept::Row, std::chrono::seconds(0)));
  EXPECT_TRUE(storedWith(server.store, table.code, R"("c3d4","a5c6")", Kept::Row, std::chrono::seconds(30)));
}

TEST(Rooms, AServerKilledAfterARematchComesBackWithTheNewGameOnly) {
  WebRoot keep;
  std::string code;
  std::string gameId;
  {
    RoomServer server({}, keep.base);
    Table table(server.port(), "white", 300, 0);
    code = table.code;
    table.play(table.alice, kAliceSession, "e2e4");
    table.play(table.bob, kBobSession, "e7e5");
    table.alice.send(RoomClient::act("resign", kAliceSession, code));
    table.alice.nextState();
    table.bob.nextState();
    table.alice.send(RoomClient::act("rematch", kAliceSession, code));
    table.alice.nextState();
    table.bob.nextState();
    table.bob.send(RoomClient::act("rematch", kBobSession, code));
    gameId = table.bob.nextState()["gameId"];
    table.alice.nextState();
    // Colours swapped: Bob opens the new game, with the same first move as the last one.
    table.play(table.bob, kBobSession, "e2e4");
    table.play(table.alice, kAliceSession, "c7c5");
    ASSERT_TRUE(storedWith(server.store, code, "c7c5"));
    kill(server.process->pid(), SIGKILL);
    server.process->stop();
  }
  RoomServer again({}, keep.base);
  RoomClient alice(again.port());
  alice.send(RoomClient::join(kAliceSession, kAliceClient, "Alice", code));
  const auto state = alice.nextState();
  ASSERT_FALSE(state.is_null());
  EXPECT_EQ(state["gameId"], gameId);
  EXPECT_EQ(state["yourColor"], "black");
  EXPECT_EQ(state["movesUci"], RoomJson::array({"e2e4", "c7c5"}));
  EXPECT_EQ(state["status"], "active");
}

}  // namespace
}  // namespace pawnforge::server::testing
