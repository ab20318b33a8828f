// The saved-games library's order and size: newest first, one entry per id, capped, and trimmed
// without ever dropping a game in progress or the games being saved while older finished games
// can go instead.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pawnforge::library {

struct EntryKey {
  std::string id;
  double timestamp = 0;  // a missing timestamp counts as 0
  bool inProgress = false;
  bool beingSaved = false;  // one of the records handed to this save
};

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

}  // namespace pawnforge::library
