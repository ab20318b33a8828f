// The saved-games library's order and size: newest first, one entry per id, capped, and trimmed
// without ever dropping a game in progress or the games being saved while older finished games
// can go instead.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pawnforge::library {

struct EntryKey {
  std::string id;
  double timestamp = 0;  // a missing timestamp counts as 0
  bool inProgress = false;
  bool beingSaved = false;  // one of the records handed to this save
};

// The key of a stored entry: an entry without a text id or a text pgn is not a library entry and
// gets an empty id, which the order drops; a timestamp that is not a finite number counts as 0.
EntryKey storedEntryKey(const std::string* id, double timestamp, bool inProgress, bool pgnIsText);

// Indexes into `given` followed by `stored` (stored index i is given.size() + i): the given
// records, then every stored record whose id none of them has, sorted newest first; equal
// timestamps keep that order. A given id repeated keeps its first record.
std::vector<std::size_t> mergeOrder(const std::vector<EntryKey>& given, const std::vector<EntryKey>& stored);

// Positions in `ordered` (newest first) to keep so that at most `target` remain. Dropped first:
// the oldest finished games not being saved, then the oldest games in progress not being saved,
// and only then the oldest of the rest. The kept positions stay in order.
std::vector<std::size_t> trimTo(const std::vector<EntryKey>& ordered, std::size_t target);

// The size after one shrink step of a list that storage refused: 80 % of it, rounded down, and
// at least one entry.
std::size_t shrunkSize(std::size_t size);

// The library's keys in library order, kept beside the page's list of records so that one save
// costs a binary search and a few moves, never a sort of the whole list. Every change answers
// where records land and which positions go, and the page applies exactly that to its list.
class LibraryOrder {
 public:
  struct Placement {
    std::optional<std::size_t> replaced;  // position of the entry with the same id, removed first
    std::size_t index = 0;                // where the record lands once that entry is gone
    std::vector<std::size_t> dropped;     // positions after the insertion, largest first
  };

  // Starts from a stored list: answers the positions of `keys` kept, in library order (newest
  // first, one entry per id, at most `limit`). Keys without an id are dropped.
  std::vector<std::size_t> load(const std::vector<EntryKey>& keys, std::size_t limit);

  // One record saved: the entry with its id removed, the record placed before older entries and
  // before entries of the same timestamp, then the library trimmed to `limit` sparing it.
  Placement upsert(EntryKey key, std::size_t limit);

  // Several records saved at once (the order of mergeOrder, the given records spared by the
  // trim): answers the list after the save as indexes into `given` followed by the positions
  // before the save (position i is given.size() + i).
  std::vector<std::size_t> upsertMany(std::vector<EntryKey> given, std::size_t limit);

  // Position of the entry removed, or nothing when no entry has that id.
  std::optional<std::size_t> remove(std::string_view id);

  // Trims to `target` entries (see trimTo), sparing `savedIds` as being saved; the positions
  // dropped, largest first.
  std::vector<std::size_t> trim(std::size_t target, const std::vector<std::string>& savedIds);

  void clear() { keys_.clear(); }
  std::size_t size() const { return keys_.size(); }
  const std::vector<EntryKey>& keys() const { return keys_; }

 private:
  std::vector<std::size_t> trimKeys(std::size_t target);  // drops, answers positions largest first
  std::vector<EntryKey> keys_;
};

}  // namespace pawnforge::library
