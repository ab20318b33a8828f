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

std::unique_ptr<RoomStore> openStore(const std::filesystem::path& path) {
  auto store = RoomStore::open(path);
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

}  // namespace
}  // namespace pawnforge::server::testing
