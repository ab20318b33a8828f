// The web mirror as a browser downloads it: compressed forms chosen by Accept-Encoding, the page
// revalidated by its ETag, hashed bundle files cached for good, and the page's server mark in
// every form of it.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "server/web_files.h"
#include "test_support.h"

using namespace pawnforge::server::testing;
namespace fs = std::filesystem;

namespace {

// The expected mark is spelled out in full, so these tests check the exact bytes inserted into the
// page.
const std::string kMark = R"(<meta name="pawnforge-server" content="same-origin">)";

// The gzip body is expanded in a single inflate call into a buffer of 1 MiB. Anything that does
// not end the stream yields an empty string, which cannot equal the plain page.
std::string gunzip(const std::string& data) {
  z_stream stream{};
  // 16 + MAX_WBITS makes inflate expect a gzip wrapper rather than a zlib one.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return {};
  std::string out(1 << 20, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = inflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  inflateEnd(&stream);
  return status == Z_STREAM_END ? out : std::string();
}

// The file is truncated first. Parent folders are not created, so the folder must already exist.
void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

}  // namespace

TEST(WebDelivery, CompressedSiblingsFollowAcceptEncoding) {
  TestServer server;
  const fs::path script = server.web.root / "assets" / "app-3f9a1c2b.js";
  // The siblings hold marker text unlike the script, so the body shows which file was sent.
  write(fs::path(script.string() + ".br"), "BROTLI");
  write(fs::path(script.string() + ".gz"), "GZIP");
  struct Case {
    const char* accept;
    const char* encoding;
    const char* body;
  };
  // br wins when both codings are accepted, and q=0 refuses br. identity alone or an empty header
  // gives the original with no content-encoding. The type and immutable caching stay the same for
  // every form, and Vary must name Accept-Encoding since the body depends on it.
  for (const Case& c : {Case{"gzip, deflate, br", "br", "BROTLI"}, Case{"gzip, deflate", "gzip", "GZIP"},
                        Case{"br;q=0, gzip", "gzip", "GZIP"}, Case{"identity", "", "export const x = 1;"},
                        Case{"", "", "export const x = 1;"}}) {
    auto answer = request(server.port(), "GET", "/assets/app-3f9a1c2b.js", "", {{"Accept-Encoding", c.accept}});
    EXPECT_EQ(answer.status, 200) << c.accept;
    EXPECT_EQ(answer.header("content-encoding"), c.encoding) << c.accept;
    EXPECT_EQ(answer.body, c.body) << c.accept;
    EXPECT_EQ(answer.header("content-type"), "text/javascript; charset=utf-8");
    EXPECT_EQ(answer.header("cache-control"), "public, max-age=31536000, immutable");
    EXPECT_NE(answer.header("vary").find("Accept-Encoding"), std::string::npos);
  }
  // A sibling older than its file belongs to an earlier build and is not used.
  fs::last_write_time(fs::path(script.string() + ".br"), fs::last_write_time(script) - std::chrono::hours(1));
  auto stale = request(server.port(), "GET", "/assets/app-3f9a1c2b.js", "", {{"Accept-Encoding", "br"}});
  EXPECT_EQ(stale.header("content-encoding"), "");
  EXPECT_EQ(stale.body, "export const x = 1;");
}

TEST(WebDelivery, ThePageIsRevalidatedAndMarkedInEveryForm) {
  TestServer server;
  auto plain = request(server.port(), "GET", "/");
  ASSERT_EQ(plain.status, 200);
  // index.html has no siblings in WebRoot, so the compressed forms checked below are made by the
  // server from the marked page.
  EXPECT_NE(plain.body.find("<head>" + kMark + "<title>"), std::string::npos) << plain.body;
  EXPECT_EQ(plain.header("cache-control"), "no-cache");
  EXPECT_FALSE(plain.header("last-modified").empty());

  auto gzip = request(server.port(), "GET", "/", "", {{"Accept-Encoding", "gzip"}});
  EXPECT_EQ(gzip.header("content-encoding"), "gzip");
  // The gzip form must expand to exactly the plain marked body.
  EXPECT_EQ(gunzip(gzip.body), plain.body);
  auto brotli = request(server.port(), "GET", "/", "", {{"Accept-Encoding", "br"}});
  EXPECT_EQ(brotli.header("content-encoding"), "br");
  // Each form has its own validator.
  const std::string etag = plain.header("etag");
  // Distinct tags keep a cache from revalidating one encoding with another's validator.
  EXPECT_NE(etag, gzip.header("etag"));
  EXPECT_NE(gzip.header("etag"), brotli.header("etag"));

  // A current copy: headers only.
  auto again = request(server.port(), "GET", "/", "", {{"If-None-Match", etag}});
  EXPECT_EQ(again.status, 304);
  EXPECT_TRUE(again.body.empty());
  EXPECT_EQ(again.header("etag"), etag);
  // The gzip tag matches when the gzip form is what would be sent.
  auto zipped = request(server.port(), "GET", "/", "", {{"If-None-Match", gzip.header("etag")}, {"Accept-Encoding", "gzip"}});
  EXPECT_EQ(zipped.status, 304);
  // An If-Modified-Since equal to the page's own Last-Modified also counts as current.
  EXPECT_EQ(request(server.port(), "GET", "/", "", {{"If-Modified-Since", plain.header("last-modified")}}).status, 304);

  // A rebuilt page is a new page.
  write(server.web.root / "index.html", "<!doctype html><html><head lang=\"fr\"><title>Nouvelle</title>");
  // WebFiles keeps its prepared page until the file's time or size changes, so the time is pushed
  // five seconds ahead to make the rewrite seen.
  fs::last_write_time(server.web.root / "index.html", fs::last_write_time(server.web.root / "index.html") + std::chrono::seconds(5));
  // The old tag no longer matches, so the new page comes back whole, with the mark after a head
  // tag that carries an attribute.
  auto rebuilt = request(server.port(), "GET", "/", "", {{"If-None-Match", etag}});
  EXPECT_EQ(rebuilt.status, 200);
  EXPECT_EQ(rebuilt.body, "<!doctype html><html><head lang=\"fr\">" + kMark + "<title>Nouvelle</title>");
}

TEST(WebDelivery, OtherFilesAreRevalidatedByTheirValidators) {
  TestServer server;
  auto wasm = request(server.port(), "GET", "/pawnforge_core.wasm");
  ASSERT_EQ(wasm.status, 200);
  EXPECT_EQ(wasm.header("cache-control"), "no-cache");
  // A list that holds the file's tag among others still matches, and the next request shows that a
  // tag missing from the list gives the full file.
  auto again = request(server.port(), "GET", "/pawnforge_core.wasm", "", {{"If-None-Match", "\"other\", " + wasm.header("etag")}});
  EXPECT_EQ(again.status, 304);
  EXPECT_TRUE(again.body.empty());
  EXPECT_EQ(request(server.port(), "GET", "/pawnforge_core.wasm", "", {{"If-None-Match", "\"other\""}}).status, 200);
}
