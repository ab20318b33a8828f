// Shared pieces of the server tests: positions, a temporary web root with files and links that
// lead out of it, and a running server per test.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "http_client.h"
#include "server_process.h"

namespace pawnforge::server::testing {

inline const std::string kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
inline const std::string kAfterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
// A middlegame where the engine has work to do at any depth.
inline const std::string kMiddlegame = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8";
// Black is checkmated (fool's mate reversed).
inline const std::string kMatedFen = "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3";

// A web root under a fresh temporary folder: index.html, hashed and unhashed assets, a wasm
// module, an image, a folder, and links to a secret file beside the root.
struct WebRoot {
  WebRoot();
  ~WebRoot();
  std::filesystem::path base;
  std::filesystem::path root;
};

// The server on a temporary web root; rate limit off unless `extra` sets it.
struct TestServer {
  explicit TestServer(std::vector<std::string> extra = {});
  WebRoot web;
  std::unique_ptr<ServerProcess> process;
  unsigned short port() const { return process->port(); }
};

std::string readFile(const std::filesystem::path& path);

}  // namespace pawnforge::server::testing
