#include "library/library_order.h"

#include <algorithm>
#include <numeric>
#include <unordered_set>

namespace pawnforge::library {

std::vector<std::size_t> mergeOrder(const std::vector<EntryKey>& given, const std::vector<EntryKey>& stored) {
  std::vector<std::size_t> order;
  order.reserve(given.size() + stored.size());
  std::unordered_set<std::string> givenIds;
  for (std::size_t i = 0; i < given.size(); ++i) {
    if (givenIds.insert(given[i].id).second) order.push_back(i);
  }
  for (std::size_t i = 0; i < stored.size(); ++i) {
    if (!givenIds.contains(stored[i].id)) order.push_back(given.size() + i);
  }
  auto timestampOf = [&](std::size_t index) {
    return index < given.size() ? given[index].timestamp : stored[index - given.size()].timestamp;
  };
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return timestampOf(a) > timestampOf(b); });
  return order;
}

std::vector<std::size_t> trimTo(const std::vector<EntryKey>& ordered, std::size_t target) {
  std::vector<bool> dropped(ordered.size(), false);
  std::size_t remaining = ordered.size();
  auto dropOldestWhere = [&](auto&& eligible) {
    for (std::size_t i = ordered.size(); i-- > 0 && remaining > target;) {
      if (!dropped[i] && eligible(ordered[i])) {
        dropped[i] = true;
        --remaining;
      }
    }
  };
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

std::size_t shrunkSize(std::size_t size) { return std::max<std::size_t>(1, size * 4 / 5); }

}  // namespace pawnforge::library
