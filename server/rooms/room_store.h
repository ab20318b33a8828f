// The rooms kept beside the server in SQLite: one row per room (its JSON form), written on every
// change, and the server clock's last recorded moment. The writes are handed to a thread of the
// store's own, which commits them some milliseconds later, those that waited together in one
// transaction (a room changed twice meanwhile is written once, as it stands last), and folds the
// log into the database once a second: neither SQLite nor the disk ever holds up a move.
// Write-ahead log without a sync per commit: a killed server loses only the changes of its last
// few hundredths of a second, a power cut perhaps a little more.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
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
  // Writes what is still waiting, folds the log into the database and closes.
  ~RoomStore();
  RoomStore(const RoomStore&) = delete;
  RoomStore& operator=(const RoomStore&) = delete;

  // Each room's JSON text.
  std::vector<std::string> loadRooms();
  // The last moment the server clock recorded, 0 when never.
  match::Millis lastClock();

  // Queued for the store's thread; a failed write is reported there, on stderr (the room stays
  // served from memory).
  void saveRoom(const std::string& code, std::string json);
  void removeRoom(const std::string& code);
  void saveClock(match::Millis now);
  // Returns once everything queued before the call is committed.
  void flush();

 private:
  // A room's latest text, or nothing for a room to delete.
  using Pending = std::unordered_map<std::string, std::optional<std::string>>;

  RoomStore() = default;
  // Applies `change` to what waits and wakes the writer if it sleeps.
  template <class Change>
  void enqueue(Change change);
  void writes();
  bool commit(const Pending& rooms, std::optional<match::Millis> clock);
  bool run(sqlite3_stmt* statement);

  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* remove_ = nullptr;
  sqlite3_stmt* clock_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable committed_;
  Pending pending_;
  std::optional<match::Millis> pendingClock_;
  bool waiting_ = false;  // the writer sleeps until told of a change
  bool stopping_ = false;
  // Batches handed over and batches committed (or given up), for flush.
  std::uint64_t taken_ = 0;
  std::uint64_t done_ = 0;
  std::thread writer_;
};

}  // namespace pawnforge::server::rooms
