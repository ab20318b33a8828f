// The Chess.com players the tests and the bench look up, written as the files the stand-in
// serves (DIR/pub/player/{name}.json, …/stats.json, …/games/archives.json, …/games/YYYY/MM.json)
// in the published-data API's shapes. Everything is fixed: the same files on every run.
//
//  - "LunaVerte": avatar, title, country, three ratings; archives over three months. Her six
//    newest games are short ones whose blunders and clocks are known (see kKnownIds), the
//    newest of all a Chess960 game; older months hold longer games.
//  - "Pionnier": a bare profile (no avatar, title or country), stats with members of the wrong
//    type, one month holding a game without PGN and a game with odd members.
//  - "Marathonien": 60 longer games over three months, for the bench.
//  - "presse" is listed in DIR/throttled (every request answered 429); "fantome" has no files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "chess/notation.h"
#include "chess/position.h"
#include "chesscom_fixture_games.h"

namespace pawnforge::server::testing::chesscom {

inline constexpr std::string_view kTitledPlayer = "LunaVerte";
inline constexpr std::string_view kBarePlayer = "Pionnier";
inline constexpr std::string_view kBenchPlayer = "Marathonien";
inline constexpr std::string_view kThrottledPlayer = "presse";
inline constexpr std::string_view kUnknownPlayer = "fantome";

struct FixtureGame {
  std::string id;
  std::string white, black;
  int whiteRating = 1500, blackRating = 1500;
  std::string whiteResult, blackResult;  // "win", "checkmated", "resigned", "agreed", "timeout"…
  std::string result;                    // the PGN's "1-0", "0-1", "1/2-1/2"
  std::string timeControl = "180+2";
  std::string timeClass = "blitz";
  std::string rules = "chess";
  std::int64_t endTime = 0;
  std::vector<std::string> san;
  std::vector<double> clocks;  // the mover's clock after each ply, seconds
  std::string setupFen;        // a Chess960 start
};

// The known short games of LunaVerte, newest last. Blunders (her moves only) and clocks:
//  - k1: black, 3...Nf6?? allows mate in one; played in 0.5 s with 177 s left (impulsive).
//  - k2: white, 5.Nxf7?? (…Qxg2 wins), played with 17 s left (time trouble), 1.5 s spent.
//  - k3: a draw by repetition, no blunder.
//  - k4, k5: wins where the opponent blunders; her moves are sound.
//  - k6: the newest game, Chess960 (skipped by the scan).
inline const std::vector<std::string> kKnownIds = {"900000001", "900000002", "900000003", "900000004", "900000005",
                                                   "900000006"};

namespace detail {

inline std::string clockText(double seconds) {
  const int tenths = static_cast<int>(seconds * 10 + 0.5);
  const int whole = tenths / 10;
  char text[32];
  if (tenths % 10 == 0)
    std::snprintf(text, sizeof text, "%d:%02d:%02d", whole / 3600, whole / 60 % 60, whole % 60);
  else
    std::snprintf(text, sizeof text, "%d:%02d:%02d.%d", whole / 3600, whole / 60 % 60, whole % 60, tenths % 10);
  return text;
}

inline std::string dateText(std::int64_t endTime) {
  const std::time_t t = static_cast<std::time_t>(endTime);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y.%m.%d", &tm);
  return text;
}

inline std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

inline std::string pgn(const FixtureGame& g) {
  std::ostringstream out;
  out << "[Event \"Live Chess\"]\n[Site \"Chess.com\"]\n[Date \"" << dateText(g.endTime) << "\"]\n[Round \"-\"]\n"
      << "[White \"" << g.white << "\"]\n[Black \"" << g.black << "\"]\n[Result \"" << g.result << "\"]\n";
  if (!g.setupFen.empty()) out << "[SetUp \"1\"]\n[FEN \"" << g.setupFen << "\"]\n[Variant \"Chess960\"]\n";
  out << "[WhiteElo \"" << g.whiteRating << "\"]\n[BlackElo \"" << g.blackRating << "\"]\n"
      << "[TimeControl \"" << g.timeControl << "\"]\n[Link \"https://www.chess.com/game/live/" << g.id << "\"]\n\n";
  for (std::size_t i = 0; i < g.san.size(); ++i) {
    const std::size_t move = i / 2 + 1;
    out << move << (i % 2 == 0 ? ". " : "... ") << g.san[i];
    if (i < g.clocks.size()) out << " {[%clk " << clockText(g.clocks[i]) << "]}";
    out << ' ';
  }
  out << g.result << "\n";
  return out.str();
}

inline nlohmann::json side(const std::string& name, int rating, const std::string& result) {
  return {{"rating", rating},
          {"result", result},
          {"@id", "https://api.chess.com/pub/player/" + lower(name)},
          {"username", name},
          {"uuid", "u-" + lower(name)}};
}

inline nlohmann::json archiveGame(const FixtureGame& g) {
  return {{"url", "https://www.chess.com/game/live/" + g.id},
          {"pgn", pgn(g)},
          {"time_control", g.timeControl},
          {"end_time", g.endTime},
          {"rated", true},
          {"uuid", "g-" + g.id},
          {"time_class", g.timeClass},
          {"rules", g.rules},
          {"white", side(g.white, g.whiteRating, g.whiteResult)},
          {"black", side(g.black, g.blackRating, g.blackResult)}};
}

inline void writeText(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

inline void writeJson(const std::filesystem::path& file, const nlohmann::json& json) { writeText(file, json.dump(2)); }

// Clocks after each ply for a game of `plies`: a share of what is left plus the increment,
// never under 3 s spent, so only the known games hold impulsive moves.
inline std::vector<double> steadyClocks(std::size_t plies, double base, double increment, unsigned seed) {
  std::vector<double> clocks;
  double left[2] = {base, base};
  for (std::size_t i = 0; i < plies; ++i) {
    double& mine = left[i % 2];
    const double share = 0.04 + static_cast<double>((seed + i * 7) % 5) * 0.01;
    const double spent = std::max(3.0, mine * share);
    mine = std::max(0.1, mine - spent + increment);
    clocks.push_back(static_cast<double>(static_cast<int>(mine * 10)) / 10);
  }
  return clocks;
}

// The SAN of an engine self-play line (UCI moves); stops early at a move that does not apply.
inline std::vector<std::string> sanLine(std::string_view uciLine, chess::Position& pos) {
  std::vector<std::string> san;
  std::istringstream words{std::string(uciLine)};
  std::string word;
  while (words >> word) {
    const auto move = chess::readUciMove(word);
    if (!move) break;
    const auto legal = pos.normalize(*move);
    if (!legal) break;
    san.push_back(chess::writeSan(pos, *legal));
    pos.play(*legal);
  }
  return san;
}

// A longer game from line `index` of the self-play set, `player` on the side `asWhite`.
inline FixtureGame longGame(std::size_t index, const std::string& player, bool asWhite, std::int64_t endTime) {
  static const char* const kOpponents[] = {"Brisetout", "CavalierNoir", "DameDuLac", "Roquefort", "Fianchetto",
                                           "Zugzwang42", "GambitDuRoi", "TourDeGuet"};
  static const char* const kControls[][2] = {{"180+2", "blitz"}, {"600", "rapid"}, {"60", "bullet"}, {"300", "blitz"}};
  FixtureGame g;
  g.id = std::to_string(800000000 + index * 17 + (asWhite ? 0 : 1) + (player.size() * 1000));
  const std::string opponent = kOpponents[index % 8];
  g.white = asWhite ? player : opponent;
  g.black = asWhite ? opponent : player;
  g.whiteRating = 1400 + static_cast<int>(index * 37 % 300);
  g.blackRating = 1400 + static_cast<int>(index * 53 % 300);
  const auto& control = kControls[index % 4];
  g.timeControl = control[0];
  g.timeClass = control[1];
  g.endTime = endTime;
  chess::Position pos = chess::Position::standard();
  g.san = sanLine(kSelfPlayLines[index % kSelfPlayLines.size()], pos);
  const double base = std::stod(g.timeControl);
  const auto plus = g.timeControl.find('+');
  const double increment = plus == std::string::npos ? 0 : std::stod(g.timeControl.substr(plus + 1));
  g.clocks = steadyClocks(g.san.size(), base, increment, static_cast<unsigned>(index));
  chess::MoveList moves;
  pos.legalMoves(moves);
  if (moves.size == 0 && pos.checkers()) {
    const bool whiteMated = pos.turn() == chess::Color::White;
    g.result = whiteMated ? "0-1" : "1-0";
    g.whiteResult = whiteMated ? "checkmated" : "win";
    g.blackResult = whiteMated ? "win" : "checkmated";
    if (!g.san.empty() && g.san.back().back() != '#') g.san.back() += '#';
  } else if (moves.size == 0) {
    g.result = "1/2-1/2";
    g.whiteResult = g.blackResult = "stalemate";
  } else {
    // Unfinished lines end by resignation, time or agreement, in turn.
    switch (index % 5) {
      case 0: case 3: g.result = "1-0"; g.whiteResult = "win"; g.blackResult = "resigned"; break;
      case 1: g.result = "0-1"; g.whiteResult = "resigned"; g.blackResult = "win"; break;
      case 2: g.result = "1/2-1/2"; g.whiteResult = g.blackResult = "agreed"; break;
      default: g.result = "0-1"; g.whiteResult = "timeout"; g.blackResult = "win"; break;
    }
  }
  return g;
}

inline std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  std::istringstream in{std::string(text)};
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

inline FixtureGame shortGame(std::string id, std::string white, std::string black, std::string result,
                             std::string whiteResult, std::string blackResult, std::string_view san,
                             std::vector<double> clocks, std::int64_t endTime) {
  FixtureGame g;
  g.id = std::move(id);
  g.white = std::move(white);
  g.black = std::move(black);
  g.whiteRating = 1512;
  g.blackRating = 1498;
  g.result = std::move(result);
  g.whiteResult = std::move(whiteResult);
  g.blackResult = std::move(blackResult);
  g.san = words(san);
  g.clocks = std::move(clocks);
  g.endTime = endTime;
  return g;
}

// 2026-11-20 12:00 UTC, and a day.
inline constexpr std::int64_t kNov20 = 1795176000;
inline constexpr std::int64_t kDay = 86400;
inline constexpr std::int64_t kSep1 = kNov20 - 80 * kDay;  // 2026-09-01

inline std::vector<FixtureGame> lunaKnownGames() {
  const std::string me(kTitledPlayer);
  std::vector<FixtureGame> games;
  games.push_back(shortGame(kKnownIds[0], "Brisetout", me, "1-0", "win", "checkmated",
                            "e4 e5 Bc4 Nc6 Qh5 Nf6 Qxf7#", {179.1, 179, 178.2, 177, 176.5, 178.5, 175}, kNov20));
  {
    auto g = shortGame(kKnownIds[1], me, "CavalierNoir", "0-1", "checkmated", "win",
                       "e4 e5 Nf3 Nc6 Bc4 Nd4 Nxe5 Qg5 Nxf7 Qxg2 Rf1 Qxe4+ Be2 Nf3#",
                       {40, 58, 30, 55, 24, 50, 18.5, 45, 17, 44, 12, 41, 8, 40}, kNov20 + kDay);
    g.timeControl = "60";
    g.timeClass = "bullet";
    games.push_back(g);
  }
  games.push_back(shortGame(kKnownIds[2], me, "DameDuLac", "1/2-1/2", "repetition", "repetition",
                            "Nf3 Nf6 Ng1 Ng8 Nf3 Nf6 Ng1 Ng8", {175, 176, 171, 172, 167, 168, 163, 164}, kNov20 + 2 * kDay));
  games.push_back(shortGame(kKnownIds[3], me, "Roquefort", "1-0", "win", "checkmated", "e4 e5 Bc4 Bc5 Qh5 Nf6 Qxf7#",
                            {176, 177, 172, 171, 168, 165, 164}, kNov20 + 3 * kDay));
  games.push_back(shortGame(kKnownIds[4], "Fianchetto", me, "0-1", "checkmated", "win", "f3 e5 g4 Qh4#",
                            {176, 177, 170, 173}, kNov20 + 4 * kDay));
  {
    auto g = shortGame(kKnownIds[5], me, "Zugzwang42", "1-0", "win", "resigned", "e4 e5 Nf3 Nc6",
                       {176, 177, 172, 171}, kNov20 + 5 * kDay);
    g.rules = "chess960";
    g.setupFen = "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1";
    g.san = words("e4 e5 Nd3 Nd6");
    games.push_back(g);
  }
  return games;
}

inline void writePlayer(const std::filesystem::path& dir, const std::string& name, const nlohmann::json& profile,
                        const nlohmann::json& stats,
                        const std::vector<std::pair<std::string, std::vector<FixtureGame>>>& months) {
  const std::string key = lower(name);
  const auto base = dir / "pub" / "player";
  writeJson(base / (key + ".json"), profile);
  writeJson(base / key / "stats.json", stats);
  nlohmann::json archives = nlohmann::json::array();
  for (const auto& [month, games] : months) {
    archives.push_back("https://api.chess.com/pub/player/" + key + "/games/" + month);
    nlohmann::json list = nlohmann::json::array();
    for (const auto& g : games) list.push_back(archiveGame(g));
    writeJson(base / key / "games" / (month + ".json"), {{"games", list}});
  }
  writeJson(base / key / "games" / "archives.json", {{"archives", archives}});
}

inline nlohmann::json profile(const std::string& name, int id) {
  return {{"@id", "https://api.chess.com/pub/player/" + lower(name)},
          {"url", "https://www.chess.com/member/" + name},
          {"username", lower(name)},
          {"player_id", id},
          {"followers", 12},
          {"last_online", kNov20 + 6 * kDay},
          {"joined", kSep1 - 400 * kDay},
          {"status", "basic"},
          {"is_streamer", false},
          {"verified", false}};
}

inline nlohmann::json rating(int value) {
  return {{"last", {{"rating", value}, {"date", kNov20}, {"rd", 45}}},
          {"best", {{"rating", value + 60}, {"date", kSep1}}},
          {"record", {{"win", 120}, {"loss", 98}, {"draw", 11}}}};
}

}  // namespace detail

// Longer games of a player: `count` self-play games, one every `spacing` seconds from `from`,
// the player white in every other game.
inline std::vector<FixtureGame> longGames(const std::string& player, std::size_t first, std::size_t count,
                                          std::int64_t from, std::int64_t spacing) {
  std::vector<FixtureGame> games;
  for (std::size_t i = 0; i < count; ++i)
    games.push_back(detail::longGame(first + i, player, (first + i) % 2 == 0, from + static_cast<std::int64_t>(i) * spacing));
  return games;
}

// Writes every fixture under `dir` (created if needed).
inline void writeChessComFixtures(const std::filesystem::path& dir) {
  using detail::kDay;
  using detail::kSep1;
  using nlohmann::json;
  {
    const std::string name(kTitledPlayer);
    json player = detail::profile(name, 4101);
    // Chess.com's spelling of the name: the page shows it as the API gives it.
    player["username"] = detail::lower(name);
    player["name"] = "Luna Verte";
    player["avatar"] = "https://images.chesscomfiles.com/uploads/v1/user/4101.lunaverte.200x200o.png";
    player["title"] = "FM";
    player["country"] = "https://api.chess.com/pub/country/FR";
    const json stats{{"chess_bullet", detail::rating(2105)}, {"chess_blitz", detail::rating(2230)},
                     {"chess_rapid", detail::rating(2301)}, {"fide", 2150},
                     {"tactics", {{"highest", {{"rating", 2900}, {"date", kSep1}}}}}};
    detail::writePlayer(dir, name, player, stats,
                        {{"2026/09", longGames(name, 0, 10, kSep1, 2 * kDay)},
                         {"2026/10", longGames(name, 10, 10, kSep1 + 31 * kDay, 2 * kDay)},
                         {"2026/11", [&] {
                            auto games = longGames(name, 20, 4, kSep1 + 61 * kDay, kDay);
                            for (auto& g : detail::lunaKnownGames()) games.push_back(g);
                            return games;
                          }()}});
  }
  {
    const std::string name(kBarePlayer);
    json player = detail::profile(name, 4102);
    json stats{{"chess_blitz", {{"last", {{"rating", "1200"}}}}}, {"chess_rapid", {{"last", {{"rating", 1333}}}}},
               {"chess_bullet", "aucun"}};
    auto games = longGames(name, 30, 3, kSep1 + 62 * kDay, kDay);
    detail::writePlayer(dir, name, player, stats, {{"2026/11", games}});
    // Odd members beside the three games: one without PGN (dropped), one whose names and
    // ratings are of the wrong type.
    const auto month = dir / "pub" / "player" / detail::lower(name) / "games" / "2026" / "11.json";
    json list = json::parse(std::ifstream(month));
    list["games"].push_back({{"url", "https://www.chess.com/game/live/812345678"}, {"end_time", kSep1 + 70 * kDay},
                             {"time_class", "blitz"}, {"rules", "chess"}});
    json odd = detail::archiveGame(longGames(name, 33, 1, kSep1 + 60 * kDay, kDay).front());
    odd["white"]["rating"] = "haut";
    odd["black"] = "noir";
    odd["time_class"] = 5;
    list["games"].push_back(odd);
    detail::writeJson(month, list);
  }
  {
    const std::string name(kBenchPlayer);
    detail::writePlayer(dir, name, detail::profile(name, 4103), {{"chess_blitz", detail::rating(1650)}},
                        {{"2026/09", longGames(name, 0, 20, kSep1, kDay)},
                         {"2026/10", longGames(name, 20, 20, kSep1 + 31 * kDay, kDay)},
                         {"2026/11", longGames(name, 40, 20, kSep1 + 61 * kDay, kDay)}});
  }
  detail::writeText(dir / "throttled", std::string(kThrottledPlayer) + "\n");
}

}  // namespace pawnforge::server::testing::chesscom
