// A small HTTP/1.1 server on 127.0.0.1 for tests of outgoing requests: fixed answers by path,
// each request recorded. One connection at a time, closed after each answer.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pawnforge::testing {

// The fields are designated, so tests set only what they need and the rest keeps these defaults.
struct CannedAnswer {
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  bool announceLength = true;      // Content-Length, else the body ends with the connection
  // npos means the whole body, since substr(0, npos) returns all of it.
  size_t cutAfter = std::string::npos;  // send only this much of the body, then close
  std::chrono::milliseconds delay{0};   // before answering
};

struct ReceivedRequest {
  std::string method;
  std::string path;
  std::string head;  // the request line and headers as received
  std::string body;
};

// Requests are served on a background thread started by the constructor. Answers may be registered
// after construction, because handle looks them up under mutex_ for each request.
class LoopbackHttpServer {
 public:
  // The address's port stays 0 from zero-initialisation, so the kernel picks a free port and
  // getsockname reads it back.
  LoopbackHttpServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 16);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // The thread starts last, after listener_ and port_ are set, so serve never sees a half-built
    // server.
    thread_ = std::thread([this] { serve(); });
  }
  // stopping_ is set before shutdown and close make the blocked accept4 fail. The serve loop then
  // sees the flag and returns, so join does not hang.
  ~LoopbackHttpServer() {
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
  }

  void answer(const std::string& path, CannedAnswer canned) {
    std::lock_guard lock(mutex_);
    answers_[path] = std::move(canned);
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // Returns a copy, so a test can inspect it while the server thread keeps appending under the
  // lock.
  std::vector<ReceivedRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  void serve() {
    // One client at a time: the next accept4 waits until handle returns and the client is closed,
    // so one delayed answer holds up all the others.
    while (!stopping_) {
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      // A failed accept4 is retried; after shutdown the loop ends through stopping_.
      if (client < 0) continue;
      handle(client);
      ::close(client);
    }
  }

  void handle(int client) {
    std::string data;
    char buffer[4096];
    size_t headEnd = std::string::npos;
    // Reads until the blank line that ends the head. A peer that closes first leaves the request
    // unrecorded.
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
      const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      data.append(buffer, static_cast<size_t>(n));
    }
    ReceivedRequest request;
    request.head = data.substr(0, headEnd);
    const size_t space = request.head.find(' ');
    request.method = request.head.substr(0, space);
    // The path is the text between the first and second spaces. For example, "GET /v1/chat
    // HTTP/1.1" gives "/v1/chat". Any query string stays in the path, so answers are keyed on it
    // exactly.
    request.path = request.head.substr(space + 1, request.head.find(' ', space + 1) - space - 1);
    size_t contentLength = 0;
    if (const size_t at = lower(request.head).find("content-length:"); at != std::string::npos) {
      // 15 is the length of "content-length:", and std::stoul skips the leading space before the
      // number. The name is matched in the lowercased head, so any letter case works.
      contentLength = std::stoul(request.head.substr(at + 15));
    }
    // Bytes read past the blank line already belong to the body.
    request.body = data.substr(headEnd + 4);
    while (request.body.size() < contentLength) {
      const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.body.append(buffer, static_cast<size_t>(n));
    }
    // The answer for a path with nothing registered: 404 with the body "absent" and an announced
    // length.
    CannedAnswer canned{404, "absent", {}, true, std::string::npos, {}};
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
      // The request is recorded before its answer is looked up, so requests() also lists requests
      // that got the default 404.
      if (auto it = answers_.find(request.path); it != answers_.end()) canned = it->second;
    }
    // The delay runs outside the lock, so tests can still register answers and read requests
    // meanwhile.
    std::this_thread::sleep_for(canned.delay);
    // The reason phrase is always "X". "Connection: close" matches the close that follows every
    // answer.
    std::string reply = "HTTP/1.1 " + std::to_string(canned.status) + " X\r\nConnection: close\r\n";
    for (const auto& [name, value] : canned.headers) reply += name + ": " + value + "\r\n";
    if (canned.announceLength) reply += "Content-Length: " + std::to_string(canned.body.size()) + "\r\n";
    reply += "\r\n";
    // cutAfter shortens only the body, while Content-Length still gives the full size, so the
    // client sees the connection end early.
    reply += canned.body.substr(0, canned.cutAfter);
    for (size_t sent = 0; sent < reply.size();) {
      // MSG_NOSIGNAL makes a client that already closed give a send error instead of a SIGPIPE
      // that would end the test process.
      const ssize_t n = ::send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
  }

  static std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }

  int listener_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::map<std::string, CannedAnswer> answers_;
  std::vector<ReceivedRequest> requests_;
};

}  // namespace pawnforge::testing
