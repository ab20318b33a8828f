// The saved game as a typed record, and the library order kept beside the page's list: every
// placement it answers, applied to a list, gives the list the whole-list upsert gives.
#include <gtest/gtest.h>

#include <algorithm>

#include "json/library_json.h"
#include "library/library_order.h"
#include "library/saved_game.h"

using namespace pawnforge;
using records::Json;

namespace {

Json game(const std::string& id, std::optional<double> timestamp, bool inProgress) {
  Json entry = {{"id", id}, {"mode", "bot"}, {"pgn", "1. e4 *"}};
  if (timestamp) entry["timestamp"] = *timestamp;
  if (inProgress) entry["inProgress"] = true;
  return entry;
}

std::vector<std::string> idsOf(const Json& games) {
  std::vector<std::string> ids;
  for (const auto& entry : games) ids.push_back(entry["id"].get<std::string>());
  return ids;
}

// The page's side: a list of records that follows the order's answers.
struct PageList {
  library::LibraryOrder order;
  Json games = Json::array();

  void upsert(const Json& record, std::size_t limit) {
    auto placement = order.upsert(records::entryKeyFromJson(record), limit);
    if (placement.replaced) games.erase(games.begin() + static_cast<std::ptrdiff_t>(*placement.replaced));
    games.insert(games.begin() + static_cast<std::ptrdiff_t>(placement.index), record);
    for (std::size_t position : placement.dropped) games.erase(games.begin() + static_cast<std::ptrdiff_t>(position));
  }
};

}  // namespace

TEST(SavedGame, ReadsBackInOrderKeepingMembersItDoesNotKnow) {
  const Json entry = Json::parse(R"({"pgn":"1. e4 *","id":"bot_1","timestamp":1700000000000,"playedAt":"12/12/2026 10:00:00",
    "mode":"bot","whiteName":"Joueur","blackName":"Bot","resultLabel":"En cours","playerColor":"white","inProgress":true,
    "accuracy":{"white":84.2,"black":71},"bot":{"elo":1400,"playstyle":"tricky"},"rating":{"new":true},"playerResult":null})");
  auto game = records::savedGameFromJson(entry);
  ASSERT_TRUE(game) << game.error();
  EXPECT_EQ(library::savedGameFault(*game), "");
  EXPECT_EQ(records::toJson(*game).dump(),
            R"({"id":"bot_1","timestamp":1700000000000,"playedAt":"12/12/2026 10:00:00","mode":"bot","whiteName":"Joueur",)"
            R"("blackName":"Bot","resultLabel":"En cours","playerColor":"white","inProgress":true,)"
            R"("accuracy":{"white":84.2,"black":71},"bot":{"elo":1400,"playstyle":"tricky"},"pgn":"1. e4 *","rating":{"new":true}})");
  EXPECT_EQ(library::entryKey(*game).timestamp, 1700000000000.0);
  EXPECT_TRUE(library::entryKey(*game).inProgress);

  struct Case {
    const char* json;
    const char* fault;
  };
  const Case cases[] = {
      {R"({"id":"a"})", "pgn"},
      {R"({"id":7,"pgn":""})", "id"},
      {R"({"id":"","pgn":""})", "id"},
      {R"({"id":"a","pgn":"","mode":"online"})", "mode"},
      {R"({"id":"a","pgn":"","playerResult":"victory"})", "playerResult"},
      {R"({"id":"a","pgn":"","whiteName":3})", "whiteName"},
      {R"({"id":"a","pgn":"","inProgress":"yes"})", "inProgress"},
      {R"({"id":"a","pgn":"","bot":{"elo":"fort","playstyle":"tricky"}})", "bot"},
      {R"({"id":"a","pgn":"","timestamp":null,"openingName":null})", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(records::savedGameFault(Json::parse(c.json)), c.fault) << c.json;
}

TEST(LibraryOrder, PlacementsGiveTheWholeListUpsert) {
  // A seeded run of saves: new games, an id saved again, equal and missing timestamps, games in
  // progress, past the limit.
  unsigned seed = 7;
  auto next = [&](unsigned n) {
    seed = (seed * 1103515245u + 12345u) % 2147483648u;
    return seed % n;
  };
  PageList page;
  Json expected = Json::array();
  for (int step = 0; step < 400; ++step) {
    const std::optional<double> timestamp = next(5) == 0 ? std::nullopt : std::optional<double>(next(30));
    const Json record = game("g" + std::to_string(next(20)), timestamp, next(4) == 0);
    page.upsert(record, 12);
    expected = records::upsertGames(expected, Json::array({record}), 12).games;
    ASSERT_EQ(page.games, expected) << "step " << step;
    ASSERT_EQ(page.order.size(), expected.size());
  }
}

TEST(LibraryOrder, LoadManyRemoveAndTrim) {
  library::LibraryOrder order;
  // Out of order, a repeated id (its first entry kept), an entry without a pgn dropped.
  const Json stored = Json::array({game("a", 1, false), game("b", 2, false), game("a", 3, false),
                                   Json{{"id", "x"}}, Json(5), game("c", 3, true)});
  std::vector<library::EntryKey> keys;
  for (const auto& entry : stored) keys.push_back(records::entryKeyFromJson(entry));
  EXPECT_EQ(order.load(keys, 100), (std::vector<std::size_t>{5, 1, 0}));
  EXPECT_EQ(order.load(keys, 2), (std::vector<std::size_t>{5, 1}));

  order.load(keys, 100);  // c, b, a
  const Json given = Json::array({game("d", 2, false), game("a", 9, false)});
  std::vector<library::EntryKey> givenKeys;
  for (const auto& entry : given) givenKeys.push_back(records::entryKeyFromJson(entry));
  // a (given 1), c (old 0), d (given 0, before the older b of the same timestamp), b (old 1).
  EXPECT_EQ(order.upsertMany(givenKeys, 100), (std::vector<std::size_t>{1, 2, 0, 3}));
  EXPECT_EQ(order.remove("d"), std::optional<std::size_t>(2));
  EXPECT_EQ(order.remove("d"), std::nullopt);
  // a, c (in progress), b: down to one, sparing b as being saved.
  EXPECT_EQ(order.trim(1, {"b"}), (std::vector<std::size_t>{1, 0}));
  ASSERT_EQ(order.size(), 1u);
  EXPECT_EQ(order.keys()[0].id, "b");
  EXPECT_EQ(library::shrunkSize(5), 4u);
}
