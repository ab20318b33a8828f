// chesscom-standin: Chess.com's published-data API on loopback for the tests and the bench.
//   chesscom-standin --port 0 --fixtures DIR     serves DIR; prints its URL on the first line
//   chesscom-standin --write-fixtures DIR        writes the shared fixtures into DIR and exits
// A path is answered from DIR/{path}.json with an ETag and a Last-Modified (a matching
// If-None-Match or If-Modified-Since gets a 304), a missing file with Chess.com's 404 body, a
// name listed in DIR/throttled with a 429. Every request is logged on stdout and kept:
// GET /__requests answers them as JSON (that request itself is not counted).
#include <utility>  // before Asio, whose coroutine header needs std::exchange
#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "chesscom_fixtures.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using nlohmann::json;

namespace {

// State shared by every connection thread: the fixture folder, and the request log that the mutex
// guards, since answer appends to it and /__requests reads it from any thread.
struct Served {
  std::filesystem::path root;
  std::mutex mutex;
  json log = json::array();
};

// Lowercases byte by byte through unsigned char, so bytes above 127 never reach tolower as
// negative values; throttled names and player names are compared in this form.
std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Turns each %XX with two hex digits into one byte and keeps every other character as is,
// including a % without two hex digits after it: "a%20b" gives "a b", "ab%ZZ" stays unchanged.
std::string percentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The player's name in /pub/player/{name}[/…], decoded.
std::string playerOf(std::string_view path) {
  constexpr std::string_view prefix = "/pub/player/";
  if (!path.starts_with(prefix)) return {};
  path.remove_prefix(prefix.size());
  // Takes the segment up to the next slash, or the rest when there is none:
  // /pub/player/a%20b/stats gives "a b"; a path outside the prefix gives an empty name, which
  // answer never treats as throttled.
  return percentDecoded(path.substr(0, path.find('/')));
}

std::set<std::string> throttled(const std::filesystem::path& root) {
  std::set<std::string> names;
  std::ifstream file(root / "throttled");
  for (std::string line; std::getline(file, line);)
    if (!line.empty()) names.insert(lower(line));
  return names;
}

// Formats a file time in the fixed GMT form of HTTP dates; the string it returns is also what
// If-Modified-Since is compared with, character for character.
std::string httpDate(std::filesystem::file_time_type time) {
  // The file clock's epoch differs from the system clock's: carry the offset across.
  const auto system = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
      time - std::filesystem::file_time_type::clock::now() + std::chrono::system_clock::now());
  const std::time_t t = std::chrono::system_clock::to_time_t(system);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &tm);
  return text;
}

// Hashes the body bytes into a quoted hexadecimal string, so the same file content gives the same
// ETag on every request.
std::string etagOf(const std::string& body) {
  std::uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : body) hash = (hash ^ c) * 1099511628211ull;
  std::ostringstream out;
  out << "\"" << std::hex << hash << "\"";
  return out.str();
}

// Builds the whole answer for one request: the log endpoint, then a throttled player, then a
// refused or absent file, then the file or a 304; every branch but the log endpoint is logged once
// its status is settled.
http::response<http::string_body> answer(Served& served, const http::request<http::string_body>& request) {
  http::response<http::string_body> response{http::status::ok, request.version()};
  response.set(http::field::content_type, "application/json; charset=utf-8");
  const std::string target(request.target());
  const std::string path = target.substr(0, target.find('?'));

  if (path == "/__requests") {
    std::lock_guard lock(served.mutex);
    response.body() = json{{"count", served.log.size()}, {"requests", served.log}}.dump();
    response.prepare_payload();
    return response;
  }

  const std::string player = playerOf(path);
  const bool refused = path.find("..") != std::string::npos || path.find('\\') != std::string::npos;
  const auto file = served.root / (percentDecoded(path.substr(1)) + ".json");
  // Throttling is checked first, so a listed name gets 429 even where no file exists; a path
  // holding .. or a backslash then gets 404 without its file being checked.
  if (!player.empty() && throttled(served.root).contains(lower(player))) {
    response.result(http::status::too_many_requests);
    response.set(http::field::retry_after, "1");
    response.body() = json{{"code", 0}, {"message", "Too many requests."}}.dump();
  } else if (refused || !std::filesystem::is_regular_file(file)) {
    response.result(http::status::not_found);
    response.body() = json{{"code", 0}, {"message", "User \"" + player + "\" not found."}}.dump();
  } else {
    std::ifstream in(file, std::ios::binary);
    std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string etag = etagOf(body);
    const std::string modified = httpDate(std::filesystem::last_write_time(file));
    response.set(http::field::etag, etag);
    response.set(http::field::last_modified, modified);
    response.set(http::field::cache_control, "public, max-age=300");
    const auto ifNoneMatch = request[http::field::if_none_match];
    const auto ifModifiedSince = request[http::field::if_modified_since];
    // If-None-Match decides whenever it is sent; only without it is If-Modified-Since used, and
    // only an exact match of the date string counts, so any other date still gets the body.
    const bool current = !ifNoneMatch.empty() ? ifNoneMatch == etag : ifModifiedSince == modified;
    if (current)
      response.result(http::status::not_modified);
    else
      response.body() = std::move(body);
  }
  {
    std::lock_guard lock(served.mutex);
    served.log.push_back({{"path", target},
                          {"status", response.result_int()},
                          {"userAgent", std::string(request[http::field::user_agent])},
                          {"ifNoneMatch", std::string(request[http::field::if_none_match])},
                          {"ifModifiedSince", std::string(request[http::field::if_modified_since])}});
    std::cout << request.method_string() << ' ' << target << ' ' << response.result_int() << std::endl;
  }
  response.prepare_payload();
  return response;
}

// Serves requests on one connection until a read or write fails or the client asks to close; each
// response is kept alive only when its request was.
void serveConnection(Served& served, tcp::socket socket) {
  beast::flat_buffer buffer;
  beast::error_code error;
  for (;;) {
    http::request<http::string_body> request;
    http::read(socket, buffer, request, error);
    if (error) break;
    auto response = answer(served, request);
    response.keep_alive(request.keep_alive());
    http::write(socket, response, error);
    if (error || !request.keep_alive()) break;
  }
  socket.shutdown(tcp::socket::shutdown_both, error);
}

int usage() {
  std::cerr << "usage : chesscom-standin --port PORT --fixtures DIR | --write-fixtures DIR\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  unsigned short port = 0;
  std::filesystem::path root;
  // Arguments come in flag and value pairs; --write-fixtures acts at once and exits, and any
  // unknown flag ends in usage.
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
    if (args[i] == "--write-fixtures") {
      pawnforge::server::testing::chesscom::writeChessComFixtures(args[i + 1]);
      return 0;
    }
    if (args[i] == "--port") port = static_cast<unsigned short>(std::stoi(args[i + 1]));
    else if (args[i] == "--fixtures") root = args[i + 1];
    else return usage();
  }
  // A trailing flag without a value is skipped by the loop and caught here by the odd count.
  if (root.empty() || args.size() % 2 != 0) return usage();
  // Ignoring SIGPIPE turns a write to a client that has gone into an error for serveConnection
  // instead of ending the process.
  std::signal(SIGPIPE, SIG_IGN);

  Served served;
  served.root = root;
  asio::io_context io;
  tcp::acceptor acceptor{io, {asio::ip::make_address("127.0.0.1"), port}};
  // Port 0 lets the system pick; the real port is printed and flushed as the first line, which is
  // the URL the parent process waits for.
  std::cout << "http://127.0.0.1:" << acceptor.local_endpoint().port() << std::endl;
  for (;;) {
    tcp::socket socket(io);
    beast::error_code error;
    acceptor.accept(socket, error);
    if (error) continue;
    // Each connection gets a detached thread; served outlives them all because the accept loop
    // never returns.
    std::thread([&served, socket = std::move(socket)]() mutable { serveConnection(served, std::move(socket)); })
        .detach();
  }
}
