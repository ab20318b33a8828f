#include "server/rooms/room_store.h"

#include <sqlite3.h>

namespace pawnforge::server::rooms {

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
               &store->clock_)) {
    return fail(std::string(sqlite3_errmsg(store->db_)));
  }
  store->checkpointer_ = std::thread(&RoomStore::checkpoints, store.get(), path);
  return store;
}

void RoomStore::checkpoints(std::filesystem::path path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return;
  }
  sqlite3_busy_timeout(db, 100);
  std::unique_lock lock(stopMutex_);
  while (!stopSignal_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_; })) {
    lock.unlock();
    // Passive: copies what it can without waiting for the writer, which goes on meanwhile.
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    lock.lock();
  }
  lock.unlock();
  sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  sqlite3_close_v2(db);
}

RoomStore::~RoomStore() {
  {
    std::lock_guard lock(stopMutex_);
    stopping_ = true;
  }
  stopSignal_.notify_all();
  if (checkpointer_.joinable()) checkpointer_.join();
  sqlite3_finalize(upsert_);
  sqlite3_finalize(remove_);
  sqlite3_finalize(clock_);
  sqlite3_close_v2(db_);
}

std::vector<std::string> RoomStore::loadRooms() {
  std::lock_guard lock(mutex_);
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
  std::lock_guard lock(mutex_);
  sqlite3_stmt* select = nullptr;
  match::Millis value = 0;
  if (sqlite3_prepare_v2(db_, "SELECT value FROM meta WHERE key = 'clock'", -1, &select, nullptr) != SQLITE_OK) return 0;
  if (sqlite3_step(select) == SQLITE_ROW) value = sqlite3_column_int64(select, 0);
  sqlite3_finalize(select);
  return value;
}

bool RoomStore::run(sqlite3_stmt* statement) {
  const bool done = sqlite3_step(statement) == SQLITE_DONE;
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return done;
}

bool RoomStore::saveRoom(const std::string& code, const std::string& json) {
  std::lock_guard lock(mutex_);
  sqlite3_bind_text(upsert_, 1, code.data(), static_cast<int>(code.size()), SQLITE_STATIC);
  sqlite3_bind_text(upsert_, 2, json.data(), static_cast<int>(json.size()), SQLITE_STATIC);
  return run(upsert_);
}

bool RoomStore::removeRoom(const std::string& code) {
  std::lock_guard lock(mutex_);
  sqlite3_bind_text(remove_, 1, code.data(), static_cast<int>(code.size()), SQLITE_STATIC);
  return run(remove_);
}

bool RoomStore::saveClock(match::Millis now) {
  std::lock_guard lock(mutex_);
  sqlite3_bind_int64(clock_, 1, now);
  return run(clock_);
}

}  // namespace pawnforge::server::rooms
