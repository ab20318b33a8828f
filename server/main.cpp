// pawnforge-server: the web mirror, the engine API and its limits on one address.
#include <unistd.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <functional>
#include <optional>
#include <cstdio>
#include <iostream>
#include <thread>
#include <vector>

#include "server/listener.h"
#include "server/rooms/room_registry.h"
#include "server/server_options.h"
#include "server/shared_state.h"

using namespace pawnforge::server;
namespace asio = boost::asio;

// After the grace, the searches still running are stopped and answered: this long for those
// answers to be written.
constexpr std::chrono::seconds kFlushTime{5};

int main(int argc, char** argv) {
  auto config = parseServerOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!config) {
    if (config.error() == kUsage) {
      std::cout << kUsage;
      return 0;
    }
    std::cerr << "pawnforge-server : " << config.error() << '\n' << kUsage;
    return 2;
  }
  std::error_code fsError;
  auto webRoot = std::filesystem::canonical(config->webRoot, fsError);
  if (fsError || !std::filesystem::is_directory(webRoot)) {
    std::cerr << "pawnforge-server : dossier web introuvable : " << config->webRoot.string() << '\n';
    return 1;
  }
  if (access(config->enginePath.c_str(), X_OK) != 0) {
    std::cerr << "pawnforge-server : Stockfish introuvable : " << config->enginePath.string() << '\n';
    return 1;
  }

  asio::io_context context;
  // The rooms have a thread of their own: a move goes from one player's socket to the other's
  // without waking a second thread, and the HTTP side's work never delays it.
  asio::io_context roomsContext(1);
  auto roomsWork = asio::make_work_guard(roomsContext);
  boost::system::error_code error;
  auto acceptor = openAcceptor(context, config->host, config->port, error);
  if (error) {
    std::cerr << "pawnforge-server : écoute impossible sur " << config->host << ':' << config->port << " : "
              << error.message() << '\n';
    return 1;
  }
  const unsigned short port = acceptor.local_endpoint().port();
  auto state = std::make_shared<SharedState>(*config, webRoot, port);
  std::unique_ptr<rooms::RoomStore> roomStore;
  if (!config->rooms.storePath.empty()) {
    auto opened = rooms::RoomStore::open(config->rooms.storePath);
    // Without its store the server still serves the page, the API and the rooms (in memory).
    if (!opened) {
      std::cerr << "pawnforge-server : stockage des salles impossible (" << config->rooms.storePath.string()
                << ") : " << opened.error() << " ; salles gardées en mémoire seulement\n";
    } else {
      roomStore = std::move(*opened);
    }
  }
  state->rooms = std::make_shared<rooms::RoomRegistry>(roomsContext, config->rooms, std::move(roomStore));
  state->rooms->start();
  std::thread roomsThread([&] { roomsContext.run(); });
  auto listener = std::make_shared<Listener>(context, std::move(acceptor), state);
  listener->run();

  // On SIGTERM or SIGINT: no new connection and no new engine job; the requests already read are
  // served for at most the grace period, then those still waiting or running are answered 503
  // with Retry-After, and the threads stop once every answer is written.
  asio::signal_set signals(context, SIGINT, SIGTERM);
  asio::steady_timer stopTimer(context);
  using Clock = std::chrono::steady_clock;
  auto graceEnd = std::make_shared<Clock::time_point>();
  auto flushEnd = std::make_shared<std::optional<Clock::time_point>>();
  std::function<void()> stopWhenAnswered = [&] {
    const auto now = Clock::now();
    if (state->activeRequests == 0) return context.stop();
    if (!*flushEnd && now >= *graceEnd) {
      state->engines.cancelAll();
      *flushEnd = now + kFlushTime;
    }
    if (*flushEnd && now >= **flushEnd) return context.stop();
    stopTimer.expires_after(std::chrono::milliseconds(50));
    stopTimer.async_wait([&](boost::system::error_code) { stopWhenAnswered(); });
  };
  signals.async_wait([&](boost::system::error_code, int) {
    state->stopping = true;
    listener->stop();
    state->engines.refuseNewJobs();
    state->rooms->stop();
    *graceEnd = Clock::now() + state->config.stopGrace;
    stopWhenAnswered();
  });

  // Tests and scripts read the address from this first line.
  std::printf("pawnforge-server : http://%s:%u (%zu moteurs, web %s)\n", config->host.c_str(), port,
              state->engines.engines(), webRoot.c_str());
  std::fflush(stdout);

  const unsigned ioThreads = std::max(2u, std::min(4u, std::thread::hardware_concurrency()));
  std::vector<std::thread> threads;
  for (unsigned i = 1; i < ioThreads; ++i) threads.emplace_back([&] { context.run(); });
  context.run();
  for (auto& t : threads) t.join();
  roomsContext.stop();
  roomsThread.join();

  state->engines.stop();
  std::printf("pawnforge-server : arrêté\n");
  return 0;
}
