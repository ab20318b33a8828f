// The outgoing HTTP client against a loopback server: requests as sent, answers as received,
// downloads with progress, and the refusals (plain HTTP where HTTPS is required, time limits,
// oversized or cut bodies).
#include "native/http_client.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "native/tests/loopback_http_server.h"

namespace pawnforge::native {
namespace {

using testing::CannedAnswer;
using testing::LoopbackHttpServer;

// Reads the file in binary mode so the comparison sees exactly the bytes the download wrote, with
// no newline translation.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Covers both directions of one exchange. The response gives its status, body and headers, and
// header lookup ignores case. The server's record shows what actually went out.
TEST(HttpClient, PostsJsonWithHeadersAndReadsStatusHeadersAndBody) {
  LoopbackHttpServer server;
  server.answer("/v1/chat", {201, R"({"ok":true})", {{"ETag", "\"abc\""}, {"Content-Type", "application/json"}}});
  HttpRequest request;
  request.method = "POST";
  request.url = server.url("/v1/chat");
  request.headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer k"}};
  request.body = R"({"model":"m"})";
  auto response = httpFetch(request);
  ASSERT_TRUE(response) << response.error();
  EXPECT_EQ(response->status, 201);
  EXPECT_EQ(response->body, R"({"ok":true})");
  // The server sent "ETag", so the lowercase lookup proves the match ignores case; a header never
  // sent gives std::nullopt.
  EXPECT_EQ(response->header("etag"), "\"abc\"");
  EXPECT_EQ(response->header("X-Absent"), std::nullopt);
  // requests() returns a copy taken under the server's lock. at(0) throws if nothing was recorded,
  // which fails the test here.
  const auto received = server.requests().at(0);
  EXPECT_EQ(received.method, "POST");
  EXPECT_EQ(received.body, R"({"model":"m"})");
  // ReceivedRequest keeps headers only as raw text, so the header line is searched for in the
  // head.
  EXPECT_NE(received.head.find("Authorization: Bearer k"), std::string::npos);
}

// No answer is registered for /missing, so the server's default 404 applies. httpFetch reports it
// as a response with status 404, while httpDownload turns the same status into an error.
TEST(HttpClient, AnswersErrorStatusesInMemoryButFailsThemAsDownloads) {
  LoopbackHttpServer server;
  auto fetched = httpFetch({.url = server.url("/missing")});
  ASSERT_TRUE(fetched) << fetched.error();
  EXPECT_EQ(fetched->status, 404);
  const auto file = std::filesystem::temp_directory_path() / "pawnforge-http-404.bin";
  auto downloaded = httpDownload({.url = server.url("/missing")}, file);
  ASSERT_FALSE(downloaded);
  EXPECT_EQ(downloaded.error(), "Réponse HTTP 404");
  // std::filesystem::remove returns false for a missing path, so cleanup works whether or not a
  // file was created.
  std::filesystem::remove(file);
}

TEST(HttpClient, DownloadStreamsToFileWithProgress) {
  LoopbackHttpServer server;
  // 300000 bytes, so the per-chunk callback sums must add up to the full size however the client
  // splits the reads.
  const std::string body(300000, 'x');
  server.answer("/package", {200, body});
  // With announceLength false there is no Content-Length and the body ends when the connection
  // closes, so the start callback must get std::nullopt.
  server.answer("/unannounced", {.body = "abc", .announceLength = false});
  const auto file = std::filesystem::temp_directory_path() / "pawnforge-http-download.bin";
  // Each tuple holds the path, the expected file contents and the total the start callback should
  // receive.
  for (const auto& [path, expected, length] :
       {std::tuple{"/package", body, std::optional<uint64_t>(body.size())},
        std::tuple{"/unannounced", std::string("abc"), std::optional<uint64_t>()}}) {
    // 12345 differs from both expected totals, so a start callback that never runs cannot pass the
    // check by accident.
    std::optional<uint64_t> announced = 12345;
    int started = 0;
    uint64_t received = 0;
    // The first callback runs once, with the announced total; the second receives each chunk's
    // byte count, which is summed into received.
    DownloadProgress progress{[&](std::optional<uint64_t> total) { ++started, announced = total; },
                              [&](uint64_t chunk) { received += chunk; }};
    auto response = httpDownload({.url = server.url(path)}, file, progress);
    ASSERT_TRUE(response) << response.error();
    EXPECT_EQ(started, 1) << path;
    EXPECT_EQ(announced, length) << path;
    EXPECT_EQ(received, expected.size()) << path;
    EXPECT_EQ(readFile(file), expected) << path;
  }
  std::filesystem::remove(file);
}

TEST(HttpClient, RefusesCutBodiesOversizedBodiesAndSlowServers) {
  LoopbackHttpServer server;
  // Only 4000 of 10000 bytes are sent while Content-Length still announces 10000, so the body is
  // 6000 bytes short and the download must fail.
  server.answer("/cut", {.body = std::string(10000, 'y'), .cutAfter = 4000});
  server.answer("/big", {.body = std::string(5000, 'z')});
  server.answer("/slow", {.body = "late", .delay = std::chrono::milliseconds(1500)});
  const auto file = std::filesystem::temp_directory_path() / "pawnforge-http-cut.bin";
  EXPECT_FALSE(httpDownload({.url = server.url("/cut")}, file));
  // A 5000-byte body against a 1000-byte limit.
  auto big = httpFetch({.url = server.url("/big"), .maxBodyBytes = 1000});
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error(), "Réponse trop volumineuse");
  // The server sleeps 1500 ms before answering while the client allows 200 ms in total.
  auto slow = httpFetch({.url = server.url("/slow"), .totalTimeout = std::chrono::milliseconds(200)});
  ASSERT_FALSE(slow);
  EXPECT_EQ(slow.error(), "Délai dépassé : " + server.url("/slow"));
  std::filesystem::remove(file);
}

TEST(HttpClient, PlainHttpOnlyOnTheLoopbackWhereHttpsIsRequired) {
  // Refused before any connection is attempted: nothing leaves the machine.
  auto refused = httpFetch({.url = "http://updates.example.invalid/latest.json", .requireHttps = true});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Adresse refusée, HTTPS obligatoire : http://updates.example.invalid/latest.json");
  // A scheme other than http or https is refused even without requireHttps.
  EXPECT_FALSE(httpFetch({.url = "ftp://127.0.0.1/file"}));

  LoopbackHttpServer server;
  server.answer("/latest.json", {200, "{}"});
  // The loopback server speaks plain HTTP, yet requireHttps lets it through because the host is
  // the loopback.
  auto loopback = httpFetch({.url = server.url("/latest.json"), .requireHttps = true});
  ASSERT_TRUE(loopback) << loopback.error();
  EXPECT_EQ(loopback->status, 200);
}

TEST(HttpClient, LoopbackAddresses) {
  for (const auto& [url, loopback] : {std::pair{"http://127.0.0.1:4100/x", true}, {"http://127.9.8.7/", true},
                                      {"http://localhost/", true}, {"http://[::1]:80/", true},
                                      {"http://127.example.com/", false}, {"https://10.0.0.1/", false},
                                      {"http://128.0.0.1/", false}, {"not a url", false}}) {
    EXPECT_EQ(isLoopbackUrl(url), loopback) << url;
  }
}

}  // namespace
}  // namespace pawnforge::native
