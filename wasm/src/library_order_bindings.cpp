// The library's order for the page: a LibraryOrder object kept beside the page's list of saved
// games. Each change answers where records land and which positions go; the page applies that
// to its list and its entries' texts, so one save never crosses the whole library.
#include <emscripten/bind.h>

#include <string>
#include <vector>

#include "analysis_records.h"
#include "js_value.h"
#include "json/library_json.h"
#include "library/library_order.h"

namespace pawnforge::wasm {
namespace {

using emscripten::val;

Json positionsJson(const std::vector<std::size_t>& positions) {
  Json list = Json::array();
  for (std::size_t position : positions) list.push_back(position);
  return list;
}

std::size_t limitOf(double limit) { return limit >= 1 ? static_cast<std::size_t>(limit) : 1; }

// The record of a save read from its JSON text: its key, or the French error naming the member
// at fault.
Result<library::EntryKey, std::string> savedKeyOf(const std::string& text) {
  const Json json = Json::parse(text, nullptr, false);
  auto game = records::savedGameFromJson(json);
  if (!game) return fail("champ invalide : " + game.error());
  const std::string fault = library::savedGameFault(*game);
  if (!fault.empty()) return fail("champ invalide : " + fault);
  return library::entryKey(*game);
}

constexpr int kInProgress = 1;
constexpr int kPgnIsText = 2;

class LibraryOrderObject {
 public:
  // Positions of the stored entries kept, in library order. The entries cross as columns (a
  // large library loads without a JSON round of its records): each entry's id (any value), its
  // timestamp (NaN when it has none) and its flags (kInProgress, kPgnIsText).
  val load(const val& ids, const val& timestamps, const val& flags, double limit) {
    const unsigned count = ids.isArray() ? ids["length"].as<unsigned>() : 0;
    const auto times = emscripten::convertJSArrayToNumberVector<double>(timestamps);
    const auto marks = emscripten::convertJSArrayToNumberVector<int>(flags);
    std::vector<library::EntryKey> keys;
    keys.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
      const val id = ids[i];
      const std::string text = id.isString() ? id.as<std::string>() : std::string();
      const int mark = i < marks.size() ? marks[i] : 0;
      keys.push_back(library::storedEntryKey(id.isString() ? &text : nullptr, i < times.size() ? times[i] : 0,
                                             (mark & kInProgress) != 0, (mark & kPgnIsText) != 0));
    }
    return toJs(positionsJson(order_.load(keys, limitOf(limit))));
  }

  // {replaced, index, dropped} for one record given as its JSON text, or {error}.
  val upsert(const std::string& text, double limit) {
    auto key = savedKeyOf(text);
    if (!key) return errorValue(key.error());
    const auto placement = order_.upsert(std::move(*key), limitOf(limit));
    Json answer = Json::object();
    answer["replaced"] = placement.replaced ? Json(*placement.replaced) : Json(nullptr);
    answer["index"] = placement.index;
    answer["dropped"] = positionsJson(placement.dropped);
    return toJs(answer);
  }

  // The list after saving several records (texts): indexes into them, then given.length + the
  // position before the save; or {error} for the first unusable record (nothing changes).
  val upsertMany(const val& texts, double limit) {
    std::vector<std::string> given;
    if (!stringsFromJs(texts, given)) return errorValue("champ invalide : parties");
    std::vector<library::EntryKey> keys;
    keys.reserve(given.size());
    for (const std::string& text : given) {
      auto key = savedKeyOf(text);
      if (!key) return errorValue(key.error());
      keys.push_back(std::move(*key));
    }
    return toJs(positionsJson(order_.upsertMany(std::move(keys), limitOf(limit))));
  }

  // The position removed, or null.
  val remove(const std::string& id) {
    auto position = order_.remove(id);
    return position ? val(static_cast<double>(*position)) : nullValue();
  }

  // Positions dropped (largest first) to come down to `target`, sparing `savedIds`.
  val trim(double target, const val& savedIds) {
    std::vector<std::string> ids;
    stringsFromJs(savedIds, ids);
    return toJs(positionsJson(order_.trim(limitOf(target), ids)));
  }

  void clear() { order_.clear(); }
  double size() const { return static_cast<double>(order_.size()); }

 private:
  library::LibraryOrder order_;
};

}  // namespace

EMSCRIPTEN_BINDINGS(pawnforge_library_order) {
  emscripten::class_<LibraryOrderObject>("LibraryOrder")
      .constructor<>()
      .function("load", &LibraryOrderObject::load)
      .function("upsert", &LibraryOrderObject::upsert)
      .function("upsertMany", &LibraryOrderObject::upsertMany)
      .function("remove", &LibraryOrderObject::remove)
      .function("trim", &LibraryOrderObject::trim)
      .function("clear", &LibraryOrderObject::clear)
      .function("size", &LibraryOrderObject::size);
}

}  // namespace pawnforge::wasm
