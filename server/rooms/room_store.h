// The rooms kept beside the server in SQLite: one row per room (its JSON form), the moves played
// since that row was written (a small row each, appended to a log of moves, where a room's whole
// text would rewrite a page of its own for every move), and the server clock's last recorded
// moment. The writes are handed to a thread of the store's own, which commits them some
// milliseconds later, those that waited together in one transaction (a room written twice
// meanwhile is written once, as it stands last), and folds the write-ahead journal into the database
// every few seconds: neither SQLite nor the disk ever holds up a move.
// Write-ahead journal without a sync per commit: a killed server loses only the changes of its last
// few hundredths of a second, a power cut perhaps a little more.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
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

// A move kept as a row of the log, played again on its room's text when the server starts.
struct LoggedMove {
  std::string code;
  std::string gameId;
  int ply = 0;  // the move's own ply: 1 for the game's first
  std::string uci;
  match::Millis at = 0;  // the rooms' clock when it was played
  bool operator==(const LoggedMove&) const = default;
};

// How long a move stays in the log: its room's text is written again well within that time
// (the rooms see to it), so an older move is part of its room's row.
inline constexpr std::chrono::seconds kMoveLogLife{60};

class RoomStore {
 public:
  // Opens or creates the store; fails with SQLite's text. Moves leave the log once
  // `moveLogLife` old.
  static Result<std::unique_ptr<RoomStore>, std::string> open(const std::filesystem::path& path,
                                                              std::chrono::seconds moveLogLife = kMoveLogLife);
  // Writes what is still waiting, folds the journal into the database and closes.
  ~RoomStore();
  RoomStore(const RoomStore&) = delete;
  RoomStore& operator=(const RoomStore&) = delete;

  // Each room's JSON text.
  std::vector<std::string> loadRooms();
  // The moves of the log, each room's in the order played; some may be older than their room's
  // text, or of a room or game that is no more.
  std::vector<LoggedMove> loadMoves();
  // The last moment the server clock recorded, 0 when never.
  match::Millis lastClock();

  // Queued for the store's thread; a failed write is reported there, on stderr (the room stays
  // served from memory).
  void saveRoom(const std::string& code, std::string json);
  void removeRoom(const std::string& code);
  void logMove(LoggedMove move);
  void saveClock(match::Millis now);
  // Returns once everything queued before the call is committed.
  void flush();

 private:
  // What waits for one room: its latest text (or nothing, for a room to delete), then the moves
  // played since.
  struct RoomChange {
    bool rewritten = false;
    std::optional<std::string> text;
    std::vector<LoggedMove> moves;
  };
  using Pending = std::unordered_map<std::string, RoomChange>;

  RoomStore() = default;
  // Applies `change` to what waits and wakes the writer if it sleeps.
  template <class Change>
  void enqueue(Change change);
  void writes();
  bool commit(const Pending& rooms, std::optional<match::Millis> clock);
  // Deletes the moves logged longer ago than the log's life.
  void trimMoveLog();
  bool run(sqlite3_stmt* statement);

  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* remove_ = nullptr;
  sqlite3_stmt* logMove_ = nullptr;
  sqlite3_stmt* trimMoves_ = nullptr;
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
  // The writer's own: the log's last move, and that number as each commit left it, oldest first.
  std::chrono::seconds moveLogLife_{kMoveLogLife};
  std::int64_t lastMoveId_ = 0;
  std::deque<std::pair<std::chrono::steady_clock::time_point, std::int64_t>> logMarks_;
};

}  // namespace pawnforge::server::rooms
