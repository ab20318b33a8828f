/*
 * Keeps the library's keys newest first and, for each change, answers which positions move or go
 * so the page can apply the same change to its own list. mergeOrder builds a merged order, and
 * trimTo picks the survivors in three passes. LibraryOrder's load, upsert, upsertMany and trim
 * apply both to keys_. The beingSaved flag is set only during one change and is cleared before
 * each of these methods returns.
 */
#include "library/library_order.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_set>

namespace pawnforge::library {

EntryKey storedEntryKey(const std::string* id, double timestamp, bool inProgress, bool pgnIsText) {
  EntryKey key;
  // Without an id or a text pgn the key keeps its empty id, which load skips.
  if (id == nullptr || !pgnIsText) return key;
  key.id = *id;
  key.timestamp = std::isfinite(timestamp) ? timestamp : 0;
  key.inProgress = inProgress;
  return key;
}

std::vector<std::size_t> mergeOrder(const std::vector<EntryKey>& given, const std::vector<EntryKey>& stored) {
  std::vector<std::size_t> order;
  order.reserve(given.size() + stored.size());
  std::unordered_set<std::string> givenIds;
  for (std::size_t i = 0; i < given.size(); ++i) {
    // insert(...).second is false for a repeated id, so only the first record with that id enters
    // the order.
    if (givenIds.insert(given[i].id).second) order.push_back(i);
  }
  for (std::size_t i = 0; i < stored.size(); ++i) {
    // Stored records are numbered after the given ones: with 3 given records, stored record 1 is
    // index 4.
    if (!givenIds.contains(stored[i].id)) order.push_back(given.size() + i);
  }
  auto timestampOf = [&](std::size_t index) {
    return index < given.size() ? given[index].timestamp : stored[index - given.size()].timestamp;
  };
  // stable_sort keeps given records before stored ones among equal timestamps, each group in its
  // own order.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return timestampOf(a) > timestampOf(b); });
  return order;
}

std::vector<std::size_t> trimTo(const std::vector<EntryKey>& ordered, std::size_t target) {
  std::vector<bool> dropped(ordered.size(), false);
  std::size_t remaining = ordered.size();
  auto dropOldestWhere = [&](auto&& eligible) {
    // Walks from the end, the oldest entry, and stops once remaining reaches target; testing i-- >
    // 0 ends the loop at index 0 without wrapping the unsigned index.
    for (std::size_t i = ordered.size(); i-- > 0 && remaining > target;) {
      if (!dropped[i] && eligible(ordered[i])) {
        dropped[i] = true;
        --remaining;
      }
    }
  };
  // Each pass widens what may go: first finished games not being saved, then any game not being
  // saved, then anything. A later pass runs only while more than target remain.
  dropOldestWhere([](const EntryKey& e) { return !e.inProgress && !e.beingSaved; });
  dropOldestWhere([](const EntryKey& e) { return !e.beingSaved; });
  dropOldestWhere([](const EntryKey&) { return true; });
  std::vector<std::size_t> kept;
  kept.reserve(remaining);
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    if (!dropped[i]) kept.push_back(i);
  }
  return kept;
}

// Integer arithmetic rounds down: 7 gives 28 / 5 = 5, and sizes 0 and 1 give 1.
std::size_t shrunkSize(std::size_t size) { return std::max<std::size_t>(1, size * 4 / 5); }

std::vector<std::size_t> LibraryOrder::trimKeys(std::size_t target) {
  std::vector<std::size_t> dropped;
  if (keys_.size() <= target) return dropped;
  const auto kept = trimTo(keys_, target);
  std::vector<EntryKey> rest;
  rest.reserve(kept.size());
  std::size_t next = 0;
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    // kept is ascending, so one pass with a cursor splits keys_ into kept entries and dropped
    // positions.
    if (next < kept.size() && kept[next] == i) {
      rest.push_back(std::move(keys_[i]));
      ++next;
    } else {
      dropped.push_back(i);
    }
  }
  keys_ = std::move(rest);
  for (auto& key : keys_) key.beingSaved = false;
  // Dropped positions are collected ascending and reversed, so the page can erase from the back
  // without shifting the positions still to erase.
  std::reverse(dropped.begin(), dropped.end());
  return dropped;
}

std::vector<std::size_t> LibraryOrder::load(const std::vector<EntryKey>& keys, std::size_t limit) {
  std::vector<EntryKey> usable;
  std::vector<std::size_t> sourceOf;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // sourceOf maps each usable key back to its index in the caller's keys.
    if (keys[i].id.empty()) continue;
    usable.push_back(keys[i]);
    usable.back().beingSaved = false;
    sourceOf.push_back(i);
  }
  // As given records: a repeated id keeps its first entry.
  const auto order = mergeOrder(usable, {});
  std::vector<EntryKey> ordered;
  ordered.reserve(order.size());
  for (std::size_t index : order) ordered.push_back(usable[index]);
  keys_.clear();
  std::vector<std::size_t> positions;
  positions.reserve(order.size());
  for (std::size_t position : trimTo(ordered, limit)) {
    keys_.push_back(ordered[position]);
    positions.push_back(sourceOf[order[position]]);
  }
  return positions;
}

LibraryOrder::Placement LibraryOrder::upsert(EntryKey key, std::size_t limit) {
  Placement placement;
  // Removing the old entry first means the index is counted without it.
  placement.replaced = remove(key.id);
  // Newest first: past every entry strictly newer than the record.
  auto at = std::partition_point(keys_.begin(), keys_.end(),
                                 [&](const EntryKey& entry) { return entry.timestamp > key.timestamp; });
  placement.index = static_cast<std::size_t>(at - keys_.begin());
  // Marked so that the first two trim passes spare the new record.
  key.beingSaved = true;
  keys_.insert(at, std::move(key));
  // The dropped positions count the inserted record.
  placement.dropped = trimKeys(limit);
  for (auto& entry : keys_) entry.beingSaved = false;
  return placement;
}

std::vector<std::size_t> LibraryOrder::upsertMany(std::vector<EntryKey> given, std::size_t limit) {
  // All given records are marked, so one of them is dropped only after every stored entry has
  // gone.
  for (auto& key : given) key.beingSaved = true;
  const auto order = mergeOrder(given, keys_);
  std::vector<EntryKey> ordered;
  ordered.reserve(order.size());
  for (std::size_t index : order) {
    ordered.push_back(index < given.size() ? given[index] : keys_[index - given.size()]);
  }
  std::vector<std::size_t> sources;
  std::vector<EntryKey> kept;
  for (std::size_t position : trimTo(ordered, limit)) {
    // order[position] already indexes given followed by the old keys_, which is the form the
    // caller expects.
    sources.push_back(order[position]);
    kept.push_back(std::move(ordered[position]));
    kept.back().beingSaved = false;
  }
  keys_ = std::move(kept);
  return sources;
}

std::optional<std::size_t> LibraryOrder::remove(std::string_view id) {
  auto found = std::find_if(keys_.begin(), keys_.end(), [&](const EntryKey& entry) { return entry.id == id; });
  if (found == keys_.end()) return std::nullopt;
  const auto position = static_cast<std::size_t>(found - keys_.begin());
  keys_.erase(found);
  return position;
}

std::vector<std::size_t> LibraryOrder::trim(std::size_t target, const std::vector<std::string>& savedIds) {
  const std::unordered_set<std::string> saved(savedIds.begin(), savedIds.end());
  // Flags follow savedIds for this trim only; ids not in keys_ have no effect.
  for (auto& key : keys_) key.beingSaved = saved.contains(key.id);
  auto dropped = trimKeys(target);
  for (auto& key : keys_) key.beingSaved = false;
  return dropped;
}

}  // namespace pawnforge::library
