// The rooms kept beside the server in SQLite: one row per room (its JSON form), written on every
// change, and the server clock's last recorded moment. Write-ahead log, so a killed server loses
// no committed change. One connection for the writes, behind one lock; the log is folded into the
// database by a thread of its own, so the disk's flushes never hold up a move.
#pragma once

#include <filesystem>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "chess/result.h"
#include "match/match_clock.h"

struct sqlite3;
struct sqlite3_stmt;

namespace pawnforge::server::rooms {

class RoomStore {
 public:
  // Opens or creates the store; fails with SQLite's text.
  static Result<std::unique_ptr<RoomStore>, std::string> open(const std::filesystem::path& path);
  ~RoomStore();
  RoomStore(const RoomStore&) = delete;
  RoomStore& operator=(const RoomStore&) = delete;

  // Each room's JSON text.
  std::vector<std::string> loadRooms();
  // The last moment the server clock recorded, 0 when never.
  match::Millis lastClock();

  // False when SQLite refused; the room stays served from memory.
  bool saveRoom(const std::string& code, const std::string& json);
  bool removeRoom(const std::string& code);
  bool saveClock(match::Millis now);

 private:
  RoomStore() = default;
  bool run(sqlite3_stmt* statement);
  void checkpoints(std::filesystem::path path);

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* remove_ = nullptr;
  sqlite3_stmt* clock_ = nullptr;

  std::mutex stopMutex_;
  std::condition_variable stopSignal_;
  bool stopping_ = false;
  std::thread checkpointer_;
};

}  // namespace pawnforge::server::rooms
