// The rooms' store: writes handed to its thread land, in their last form, once flushed or closed,
// and are read back by the next server.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "server/rooms/room_store.h"
#include "test_support.h"

namespace pawnforge::server::testing {
namespace {

using rooms::RoomStore;

std::unique_ptr<RoomStore> openStore(const std::filesystem::path& path,
                                     std::chrono::seconds moveLogLife = rooms::kMoveLogLife) {
  auto store = RoomStore::open(path, moveLogLife);
  EXPECT_TRUE(store.ok());
  return store ? std::move(*store) : nullptr;
}

std::vector<std::string> sorted(std::vector<std::string> rows) {
  std::sort(rows.begin(), rows.end());
  return rows;
}

TEST(RoomStore, KeepsTheLastFormOfEachRoomAndItsClock) {
  WebRoot dir;
  const auto path = dir.base / "rooms.sqlite";
  {
    auto store = openStore(path);
    ASSERT_TRUE(store);
    store->saveRoom("PF-AAAAAA", "a1");
    store->saveRoom("PF-BBBBBB", "b1");
    store->saveRoom("PF-CCCCCC", "c1");
    store->flush();
    // Changes waiting together: the last one of a room wins, a removal included.
    store->saveRoom("PF-AAAAAA", "a2");
    store->removeRoom("PF-BBBBBB");
    store->saveRoom("PF-AAAAAA", "a3");
    store->removeRoom("PF-CCCCCC");
    store->saveRoom("PF-CCCCCC", "c2");
    store->saveClock(1234);
    store->flush();
    EXPECT_EQ(sorted(store->loadRooms()), (std::vector<std::string>{"a3", "c2"}));
    // Left waiting at close: written by the close.
    store->saveRoom("PF-DDDDDD", "d1");
    store->saveClock(5678);
  }
  auto again = openStore(path);
  ASSERT_TRUE(again);
  EXPECT_EQ(sorted(again->loadRooms()), (std::vector<std::string>{"a3", "c2", "d1"}));
  EXPECT_EQ(again->lastClock(), 5678);
  again->flush();  // nothing waiting: returns at once
}

using rooms::LoggedMove;
const LoggedMove kA1{"PF-AAAAAA", "g1", 1, "e2e4", 100};
const LoggedMove kA2{"PF-AAAAAA", "g1", 2, "e7e5", 120};
const LoggedMove kA3{"PF-AAAAAA", "g1", 3, "g1f3", 130};
const LoggedMove kB1{"PF-BBBBBB", "g2", 1, "d2d4", 110};
const LoggedMove kC1{"PF-CCCCCC", "g3", 1, "c2c4", 140};

// Grouped by room, each room's moves left in the order loaded (rooms interleave freely).
std::vector<rooms::LoggedMove> byRoom(std::vector<rooms::LoggedMove> moves) {
  std::stable_sort(moves.begin(), moves.end(), [](const auto& x, const auto& y) { return x.code < y.code; });
  return moves;
}

TEST(RoomStore, LogsMovesInTheOrderPlayedAndDropsThoseARoomsTextHolds) {
  WebRoot dir;
  const auto path = dir.base / "rooms.sqlite";
  {
    auto store = openStore(path);
    ASSERT_TRUE(store);
    store->logMove(kA1);
    store->flush();
    store->logMove(kB1);
    store->logMove(kA2);
    // Waiting together: the room's text holds the moves before it, not those after.
    store->saveRoom("PF-AAAAAA", "a after e7e5");
    store->logMove(kA3);
    // A room removed takes its waiting moves with it.
    store->logMove(kC1);
    store->removeRoom("PF-CCCCCC");
    store->flush();
    EXPECT_EQ(byRoom(store->loadMoves()), (std::vector<LoggedMove>{kA1, kA3, kB1}));
  }
  auto again = openStore(path);
  ASSERT_TRUE(again);
  EXPECT_EQ(byRoom(again->loadMoves()), (std::vector<LoggedMove>{kA1, kA3, kB1}));
  EXPECT_EQ(again->loadRooms(), (std::vector<std::string>{"a after e7e5"}));
}

TEST(RoomStore, LetsOldMovesGoButNeverTheNewestSoNumbersOnlyGrow) {
  WebRoot dir;
  const auto path = dir.base / "rooms.sqlite";
  const std::chrono::seconds noLife{0};  // everything committed is old by the close, which trims
  {
    auto store = openStore(path, noLife);
    ASSERT_TRUE(store);
    store->logMove(kA1);
    store->flush();
    store->logMove(kA2);
  }
  {
    auto store = openStore(path, noLife);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->loadMoves(), (std::vector<LoggedMove>{kA2}));
    store->logMove(kA3);
    store->flush();
    // Numbered after the one kept, so it reads after it.
    EXPECT_EQ(store->loadMoves(), (std::vector<LoggedMove>{kA2, kA3}));
  }
  auto store = openStore(path);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->loadMoves(), (std::vector<LoggedMove>{kA3}));
}

}  // namespace
}  // namespace pawnforge::server::testing
