// make bench: the Chess.com scan through a real server (stand-in upstream, 2 engines, so one
// engine for one client) against the same searches driven directly: the same positions, the
// same depth, on one engine of a pool of our own (goal <= 1.10x); then the wall time of scans of
// 10, 25 and 50 games beside the promises the page makes (~3 s, ~7 s, ~15 s).
// usage: chesscom-scan-bench [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "chesscom_fixtures.h"
#include "chesscom_standin_process.h"
#include "diagnostic/scan.h"
#include "http_client.h"
#include "native/review_runner.h"
#include "server/server_config.h"
#include "server_process.h"

namespace {

using namespace pawnforge;
using Clock = std::chrono::steady_clock;
namespace fixtures = server::testing::chesscom;

constexpr double kGoal = 1.10;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string readText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The positions the server's scan of `games` analyses, read from the same fixture files.
std::vector<std::vector<std::string>> scanPositions(const std::filesystem::path& dir, int games) {
  std::vector<diagnostic::ArchivedGame> all;
  const std::string name(fixtures::kBenchPlayer);
  for (const char* month : {"2026/09", "2026/10", "2026/11"}) {
    const auto file = dir / "pub" / "player" / fixtures::detail::lower(name) / "games" / (std::string(month) + ".json");
    for (auto& game : diagnostic::readMonthlyGames(readText(file))) all.push_back(std::move(game));
  }
  const auto plan = diagnostic::planScan(std::move(all), {name, games});
  std::vector<std::vector<std::string>> fens;
  for (const auto& game : plan.games) fens.push_back(game.review.fens);
  return fens;
}

// Seconds for one scan through the server; negative when it failed.
double timedScan(unsigned short port, int games) {
  const std::string body = "{\"username\":\"" + std::string(fixtures::kBenchPlayer) +
                           "\",\"maxGames\":" + std::to_string(games) + "}";
  const auto start = Clock::now();
  const auto answer = server::testing::request(port, "POST", "/api/chesscom/scan", body,
                                               {{"Content-Type", "application/json"}});
  const double seconds = secondsSince(start);
  if (answer.status != 200) {
    std::cerr << "chesscom scan bench: scan of " << games << " games answered " << answer.status << " " << answer.body
              << "\n";
    return -1;
  }
  return seconds;
}

// A fresh server for each measure: its engines start cold, as a scan of new games finds them.
struct FreshServer {
  FreshServer(const std::filesystem::path& web, const std::string& upstream)
      : process({"--web", web.string(), "--engines", "2", "--rate-limit", "0", "--rooms-store", "", "--chesscom-api",
                 upstream}) {}
  // Two engines: the machine's two cores; one client's scan holds one of them.
  server::testing::ServerProcess process;
};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const int depth = server::ServerConfig{}.scanDepth;
  server::testing::ChessComStandIn upstream;
  const auto web = std::filesystem::temp_directory_path() / ("pf-scan-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(web);
  std::ofstream(web / "index.html") << "<!doctype html>";
  if (upstream.url().empty()) {
    std::cerr << "chesscom scan bench: the stand-in did not start\n";
    return 1;
  }
  // Seconds of one scan of `games` on a fresh server; negative when it failed.
  auto scanOnFreshServer = [&](int games) {
    FreshServer fresh(web, upstream.url());
    if (!fresh.process.started()) return -1.0;
    return timedScan(fresh.process.port(), games);
  };

  const auto fens = scanPositions(upstream.fixtures(), 25);
  std::size_t positions = 0;
  for (const auto& game : fens) positions += game.size();

  // Taken in turn, the ratio pair by pair: the machine's speed drifts while it runs.
  std::vector<double> oursTimes, directTimes, ratios;
  // The searches alone on a fresh pool of one engine; negative when they failed.
  auto directSearches = [&] {
    native::EnginePoolOptions options;
    options.enginePath = server::testing::binDir() + "/stockfish";
    options.engines = 1;
    native::EnginePool pool(options);
    const auto start = Clock::now();
    const auto analyses = native::analyseGames(pool, fens, depth, 1);
    if (!analyses) {
      std::cerr << "chesscom scan bench: direct searches failed: " << analyses.error() << "\n";
      return -1.0;
    }
    return secondsSince(start);
  };
  for (int round = 0; round < rounds; ++round) {
    // Each goes first every other round, so neither always follows the other's traces.
    double scan = 0, searched = 0;
    if (round % 2 == 0) {
      scan = scanOnFreshServer(25);
      searched = directSearches();
    } else {
      searched = directSearches();
      scan = scanOnFreshServer(25);
    }
    if (scan < 0 || searched < 0) return 1;
    oursTimes.push_back(scan);
    directTimes.push_back(searched);
    ratios.push_back(scan / searched);
  }
  const double ratio = median(ratios);
  std::printf("chesscom scan of 25 games (%zu positions, depth %d, 1 engine; medians of %d rounds): %.2fx direct "
              "searches (pawnforge %.3f s, direct %.3f s; goal <= %.2fx)%s\n",
              positions, depth, rounds, ratio, median(oursTimes), median(directTimes), kGoal,
              ratio <= kGoal ? "" : " ABOVE GOAL");

  // The promises of the page's selector, each scan alone on a fresh server.
  const std::pair<int, double> promises[] = {{10, 3}, {25, 7}, {50, 15}};
  for (const auto& [games, promise] : promises) {
    const double seconds = scanOnFreshServer(games);
    if (seconds < 0) return 1;
    std::printf("chesscom scan of %d games: %.2f s (promise ~%.0f s)%s\n", games, seconds, promise,
                seconds <= promise * 1.15 ? "" : " OVER PROMISE");
  }
  std::filesystem::remove_all(web);
  return 0;
}
