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

Result<std::unique_ptr<RoomStore>, std::string> RoomStore::open(const std::filesystem::path& path) {
  std::unique_ptr<RoomStore> store(new RoomStore());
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
      !prepare("INSERT INTO meta (key, value) VALUES ('clock', ?1) ON CONFLICT(key) DO UPDATE SET value = ?1",
               &store->clock_) ||
      !prepare("BEGIN IMMEDIATE", &store->begin_) || !prepare("COMMIT", &store->commit_) ||
      !prepare("ROLLBACK", &store->rollback_)) {
    return fail(std::string(sqlite3_errmsg(store->db_)));
  }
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
  for (auto* statement : {upsert_, remove_, clock_, begin_, commit_, rollback_}) sqlite3_finalize(statement);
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
  enqueue([&] { pending_.insert_or_assign(code, std::move(json)); });
}

void RoomStore::removeRoom(const std::string& code) {
  enqueue([&] { pending_.insert_or_assign(code, std::nullopt); });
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
      // Passive: copies what it can without waiting for anybody; the disk's flush happens here.
      sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
      lock.lock();
      foldAt = Clock::now() + kFoldEvery;
    }
    if (stopping_ && !hasWork()) break;
  }
  lock.unlock();
  sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

bool RoomStore::commit(const Pending& rooms, std::optional<match::Millis> clock) {
  auto failed = [&] {
    std::cerr << "pawnforge-server : écriture des salles impossible : " << sqlite3_errmsg(db_) << '\n';
    return false;
  };
  if (!run(begin_)) return failed();
  bool written = true;
  for (const auto& [code, json] : rooms) {
    auto* statement = json ? upsert_ : remove_;
    sqlite3_bind_text(statement, 1, code.data(), static_cast<int>(code.size()), SQLITE_STATIC);
    if (json) sqlite3_bind_text(statement, 2, json->data(), static_cast<int>(json->size()), SQLITE_STATIC);
    written = run(statement) && written;
  }
  if (clock) {
    sqlite3_bind_int64(clock_, 1, *clock);
    written = run(clock_) && written;
  }
  if (!written) failed();
  if (!run(commit_)) {
    failed();
    run(rollback_);
    return false;
  }
  return written;
}

bool RoomStore::run(sqlite3_stmt* statement) {
  const bool done = sqlite3_step(statement) == SQLITE_DONE;
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return done;
}

}  // namespace pawnforge::server::rooms
