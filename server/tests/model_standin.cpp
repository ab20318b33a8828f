#include "model_standin.h"

#include <utility>  // before Asio, whose coroutine header needs std::exchange
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <chrono>
#include <condition_variable>
#include <nlohmann/json.hpp>
#include <thread>

namespace pawnforge::server::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

struct ModelStandIn::Impl {
  Script script;
  asio::io_context io;
  // Port 0 asks the kernel for a free port; `port` below reads it back, which works because
  // `acceptor` is declared earlier and so is built first.
  tcp::acceptor acceptor{io, {asio::ip::make_address("127.0.0.1"), 0}};
  std::thread thread;
  mutable std::mutex mutex;
  std::condition_variable stopped;
  bool stopping = false;
  unsigned short port = acceptor.local_endpoint().port();
  std::vector<ModelCall> calls;

  bool stopRequested() {
    std::lock_guard lock(mutex);
    return stopping;
  }

  void serve() {
    for (;;) {
      beast::error_code error;
      tcp::socket socket(io);
      acceptor.accept(socket, error);
      // Checking `stopping` after a successful accept is what lets the destructor's wake-up
      // connection end the loop.
      if (error || stopRequested()) return;
      beast::flat_buffer buffer;
      http::request<http::string_body> request;
      http::read(socket, buffer, request, error);
      // A request that cannot be parsed is dropped without being recorded or scripted.
      if (error) continue;
      ModelCall call{std::string(request.target()), std::string(request[http::field::authorization]), request.body()};
      int index = 0;
      {
        std::lock_guard lock(mutex);
        calls.push_back(call);
        // The index is the call's position in `calls`, 0 for the first, so a script can answer the
        // first and second attempts differently.
        index = static_cast<int>(calls.size()) - 1;
      }
      // The script runs without the mutex held, so it may call calls() without deadlocking.
      const ModelAnswer answer = script(call, index);
      if (answer.status == 0) {
        // Hangs until the stand-in stops, well past any time limit under test.
        std::unique_lock lock(mutex);
        stopped.wait_for(lock, std::chrono::seconds(30), [&] { return stopping; });
        continue;
      }
      http::response<http::string_body> response{static_cast<http::status>(answer.status), 11};
      response.set(http::field::content_type, "application/json");
      response.body() = answer.body;
      response.prepare_payload();
      http::write(socket, response, error);
      // Shutting down after the write gives the client end of stream, so it reads no more.
      socket.shutdown(tcp::socket::shutdown_both, error);
    }
  }
};

ModelStandIn::ModelStandIn(Script script) : impl_(std::make_unique<Impl>()) {
  impl_->script = std::move(script);
  impl_->thread = std::thread([this] { impl_->serve(); });
}

ModelStandIn::~ModelStandIn() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->stopped.notify_all();
  // A blocked accept() is woken by one more connection, which then finds the stand-in stopping.
  beast::error_code error;
  tcp::socket wake(impl_->io);
  wake.connect({asio::ip::make_address("127.0.0.1"), impl_->port}, error);
  impl_->thread.join();
  // The acceptor is closed only after the thread has joined, because serve() uses it until then.
  impl_->acceptor.close(error);
}

std::string ModelStandIn::url() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port);
}

std::vector<ModelCall> ModelStandIn::calls() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->calls;
}

std::string ollamaAnswer(const std::string& text) {
  return nlohmann::json{{"model", "m"}, {"message", {{"role", "assistant"}, {"content", text}}}, {"done", true}}.dump();
}

std::string openAiAnswer(const std::string& text) {
  return nlohmann::json{{"choices", nlohmann::json::array({{{"index", 0}, {"message", {{"role", "assistant"}, {"content", text}}}}})}}.dump();
}

}  // namespace pawnforge::server::testing
