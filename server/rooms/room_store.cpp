#include "server/rooms/room_store.h"

#include <sqlite3.h>

#include <chrono>
#include <iostream>
#include <utility>

namespace pawnforge::server::rooms {

namespace {
// How long changes gather after a commit before the next one: they then share a transaction,
// and the writer sleeps between rounds instead of being woken for every move.
constexpr std::chrono::milliseconds kGather{20};
// How often the log is folded into the database: a page that many moves rewrote meanwhile is
// copied once (the log then holds some tens of megabytes at most under a heavy load).
constexpr std::chrono::seconds kFoldEvery{5};
}  // namespace

Result<std::unique_ptr<RoomStore>, std::string> RoomStore::open(const std::filesystem::path& path,
                                                                std::chrono::seconds moveLogLife) {
  std::unique_ptr<RoomStore> store(new RoomStore());
  store->moveLogLife_ = moveLogLife;
  if (sqlite3_open_v2(path.c_str(), &store->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    return fail(std::string(store->db_ ? sqlite3_errmsg(store->db_) : "sqlite3_open"));
  }
  // WAL with NORMAL sync: a committed change survives the process being killed; only a power
  // cut may lose the last few, which a chess room can live with.
  // Two servers on one file (tests side by side) wait for each other rather than fail.
  sqlite3_busy_timeout(store->db_, 2000);
  const char* schema =
      "PRAGMA journal_mode=WAL;"
      "PRAGMA synchronous=NORMAL;"
      "PRAGMA wal_autocheckpoint=0;"
      "CREATE TABLE IF NOT EXISTS rooms (code TEXT PRIMARY KEY, state TEXT NOT NULL);"
      // Appended in the order played, never looked up by room: rows land on the log's last page.
      "CREATE TABLE IF NOT EXISTS moves (id INTEGER PRIMARY KEY, code TEXT NOT NULL, game TEXT NOT NULL,"
      " ply INTEGER NOT NULL, uci TEXT NOT NULL, at INTEGER NOT NULL);"
      "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value INTEGER NOT NULL);";
  char* error = nullptr;
  if (sqlite3_exec(store->db_, schema, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string text = error ? error : "schema";
    sqlite3_free(error);
    return fail(text);
  }
  auto prepare = [&](const char* sql, sqlite3_stmt** statement) {
    return sqlite3_prepare_v2(store->db_, sql, -1, statement, nullptr) == SQLITE_OK;
  };
  if (!prepare("INSERT INTO rooms (code, state) VALUES (?1, ?2) ON CONFLICT(code) DO UPDATE SET state = ?2",
               &store->upsert_) ||
      !prepare("DELETE FROM rooms WHERE code = ?1", &store->remove_) ||
      !prepare("INSERT INTO moves (code, game, ply, uci, at) VALUES (?1, ?2, ?3, ?4, ?5)", &store->logMove_) ||
      // The newest row stays: a new row's number follows it, so a trim up to a number never
      // takes a later move.
      !prepare("DELETE FROM moves WHERE id <= ?1 AND id < (SELECT MAX(id) FROM moves)", &store->trimMoves_) ||
      !prepare("INSERT INTO meta (key, value) VALUES ('clock', ?1) ON CONFLICT(key) DO UPDATE SET value = ?1",
               &store->clock_) ||
      !prepare("BEGIN IMMEDIATE", &store->begin_) || !prepare("COMMIT", &store->commit_) ||
      !prepare("ROLLBACK", &store->rollback_)) {
    return fail(std::string(sqlite3_errmsg(store->db_)));
  }
  // Moves logged before this run age from now: the rooms' registry writes their rooms whole
  // again as soon as it has loaded them.
  sqlite3_stmt* last = nullptr;
  if (sqlite3_prepare_v2(store->db_, "SELECT MAX(id) FROM moves", -1, &last, nullptr) == SQLITE_OK &&
      sqlite3_step(last) == SQLITE_ROW && sqlite3_column_type(last, 0) != SQLITE_NULL) {
    store->lastMoveId_ = sqlite3_column_int64(last, 0);
    store->logMarks_.emplace_back(std::chrono::steady_clock::now(), store->lastMoveId_);
  }
  sqlite3_finalize(last);
  store->writer_ = std::thread(&RoomStore::writes, store.get());
  return store;
}

RoomStore::~RoomStore() {
  if (writer_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    writer_.join();
  }
  for (auto* statement : {upsert_, remove_, logMove_, trimMoves_, clock_, begin_, commit_, rollback_}) {
    sqlite3_finalize(statement);
  }
  sqlite3_close_v2(db_);
}

std::vector<std::string> RoomStore::loadRooms() {
  std::vector<std::string> rooms;
  sqlite3_stmt* select = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT state FROM rooms", -1, &select, nullptr) != SQLITE_OK) return rooms;
  while (sqlite3_step(select) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
    if (text) rooms.emplace_back(text, static_cast<std::size_t>(sqlite3_column_bytes(select, 0)));
  }
  sqlite3_finalize(select);
  return rooms;
}

std::vector<LoggedMove> RoomStore::loadMoves() {
  std::vector<LoggedMove> moves;
  sqlite3_stmt* select = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT code, game, ply, uci, at FROM moves ORDER BY id", -1, &select, nullptr) != SQLITE_OK) {
    return moves;
  }
  auto text = [&](int column) {
    const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(select, column));
    return value ? std::string(value, static_cast<std::size_t>(sqlite3_column_bytes(select, column))) : std::string();
  };
  while (sqlite3_step(select) == SQLITE_ROW) {
    moves.push_back(LoggedMove{text(0), text(1), sqlite3_column_int(select, 2), text(3), sqlite3_column_int64(select, 4)});
  }
  sqlite3_finalize(select);
  return moves;
}

match::Millis RoomStore::lastClock() {
  sqlite3_stmt* select = nullptr;
  match::Millis value = 0;
  if (sqlite3_prepare_v2(db_, "SELECT value FROM meta WHERE key = 'clock'", -1, &select, nullptr) != SQLITE_OK) return 0;
  if (sqlite3_step(select) == SQLITE_ROW) value = sqlite3_column_int64(select, 0);
  sqlite3_finalize(select);
  return value;
}

template <class Change>
void RoomStore::enqueue(Change change) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    change();
    wake = std::exchange(waiting_, false);
  }
  if (wake) wake_.notify_one();
}

void RoomStore::saveRoom(const std::string& code, std::string json) {
  // The text holds the moves waiting before it.
  enqueue([&] { pending_.insert_or_assign(code, RoomChange{true, std::move(json), {}}); });
}

void RoomStore::removeRoom(const std::string& code) {
  enqueue([&] { pending_.insert_or_assign(code, RoomChange{true, std::nullopt, {}}); });
}

void RoomStore::logMove(LoggedMove move) {
  enqueue([&] { pending_[move.code].moves.push_back(std::move(move)); });
}

void RoomStore::saveClock(match::Millis now) {
  enqueue([&] { pendingClock_ = now; });
}

void RoomStore::flush() {
  std::unique_lock lock(mutex_);
  const auto target = taken_ + (pending_.empty() && !pendingClock_ ? 0 : 1);
  if (std::exchange(waiting_, false)) wake_.notify_one();
  committed_.wait(lock, [&] { return done_ >= target; });
}

void RoomStore::writes() {
  using Clock = std::chrono::steady_clock;
  auto foldAt = Clock::now() + kFoldEvery;
  auto hasWork = [&] { return !pending_.empty() || pendingClock_.has_value(); };
  std::unique_lock lock(mutex_);
  for (;;) {
    waiting_ = true;
    wake_.wait_until(lock, foldAt, [&] { return stopping_ || hasWork(); });
    waiting_ = false;
    if (hasWork()) {
      Pending rooms;
      rooms.swap(pending_);
      const auto clock = std::exchange(pendingClock_, std::nullopt);
      ++taken_;
      lock.unlock();
      commit(rooms, clock);
      lock.lock();
      ++done_;
      committed_.notify_all();
      if (!stopping_) {
        lock.unlock();
        std::this_thread::sleep_for(kGather);
        lock.lock();
      }
    }
    if (Clock::now() >= foldAt) {
      lock.unlock();
      trimMoveLog();
      // Passive: copies what it can without waiting for anybody; the disk's flush happens here.
      sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
      lock.lock();
      foldAt = Clock::now() + kFoldEvery;
    }
    if (stopping_ && !hasWork()) break;
  }
  lock.unlock();
  trimMoveLog();
  sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

bool RoomStore::commit(const Pending& rooms, std::optional<match::Millis> clock) {
  auto failed = [&] {
    std::cerr << "pawnforge-server : écriture des salles impossible : " << sqlite3_errmsg(db_) << '\n';
    return false;
  };
  if (!run(begin_)) return failed();
  const auto lastMoveBefore = lastMoveId_;
  bool written = true;
  for (const auto& [code, change] : rooms) {
    if (change.rewritten) {
      auto* statement = change.text ? upsert_ : remove_;
      sqlite3_bind_text(statement, 1, code.data(), static_cast<int>(code.size()), SQLITE_STATIC);
      if (change.text) sqlite3_bind_text(statement, 2, change.text->data(), static_cast<int>(change.text->size()), SQLITE_STATIC);
      written = run(statement) && written;
    }
    for (const auto& move : change.moves) {
      sqlite3_bind_text(logMove_, 1, move.code.data(), static_cast<int>(move.code.size()), SQLITE_STATIC);
      sqlite3_bind_text(logMove_, 2, move.gameId.data(), static_cast<int>(move.gameId.size()), SQLITE_STATIC);
      sqlite3_bind_int(logMove_, 3, move.ply);
      sqlite3_bind_text(logMove_, 4, move.uci.data(), static_cast<int>(move.uci.size()), SQLITE_STATIC);
      sqlite3_bind_int64(logMove_, 5, move.at);
      if (run(logMove_)) lastMoveId_ = sqlite3_last_insert_rowid(db_);
      else written = false;
    }
  }
  if (clock) {
    sqlite3_bind_int64(clock_, 1, *clock);
    written = run(clock_) && written;
  }
  if (!written) failed();
  if (!run(commit_)) {
    failed();
    run(rollback_);
    lastMoveId_ = lastMoveBefore;
    return false;
  }
  if (logMarks_.empty() || logMarks_.back().second != lastMoveId_) {
    logMarks_.emplace_back(std::chrono::steady_clock::now(), lastMoveId_);
  }
  return written;
}

void RoomStore::trimMoveLog() {
  const auto due = std::chrono::steady_clock::now() - moveLogLife_;
  std::optional<std::int64_t> upTo;
  while (!logMarks_.empty() && logMarks_.front().first <= due) {
    upTo = logMarks_.front().second;
    logMarks_.pop_front();
  }
  if (!upTo) return;
  sqlite3_bind_int64(trimMoves_, 1, *upTo);
  if (!run(trimMoves_)) std::cerr << "pawnforge-server : journal des coups non réduit : " << sqlite3_errmsg(db_) << '\n';
}

bool RoomStore::run(sqlite3_stmt* statement) {
  const bool done = sqlite3_step(statement) == SQLITE_DONE;
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return done;
}

}  // namespace pawnforge::server::rooms
