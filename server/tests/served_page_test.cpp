// The server's mark in the page it serves, which makes the web mirror talk to its own origin.
#include "server/served_page.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace pawnforge::server {
namespace {

// The mark is copied into a std::string so each case below can build its expected page with
// operator+.
const std::string kMark(kServedPageMark);

TEST(ServedPage, TheMarkOpensTheHeadOnce) {
  struct Case {
    std::string html;
    std::string marked;
  };
  // The cases show where the mark goes. It goes right after the first real head opening tag,
  // matched in any case and with attributes that may run over lines. A header tag is not a head.
  // With no head it goes after a leading doctype, or else at the very start. An empty page gets
  // only the mark, and a page already marked comes back unchanged.
  const Case cases[] = {
      {"<!doctype html><html><head><title>P</title></head></html>", "<!doctype html><html><head>" + kMark + "<title>P</title></head></html>"},
      {"<HEAD lang=\"fr\">\n<meta charset=\"utf-8\">", "<HEAD lang=\"fr\">" + kMark + "\n<meta charset=\"utf-8\">"},
      {"<header></header><head>", "<header></header><head>" + kMark},
      {"<p>no head</p>", kMark + "<p>no head</p>"},
      {"<!DOCTYPE html><title>P</title>", "<!DOCTYPE html>" + kMark + "<title>P</title>"},
      {"<!doctype html><header></header>", "<!doctype html>" + kMark + "<header></header>"},
      {"<head\n  data-x=\"1\"><meta charset=\"utf-8\">", "<head\n  data-x=\"1\">" + kMark + "<meta charset=\"utf-8\">"},
      {"", kMark},
      {"<head>" + kMark + "</head>", "<head>" + kMark + "</head>"},
  };
  // Streaming c.html names the failing input in the report.
  for (const Case& c : cases) EXPECT_EQ(markServedPage(c.html), c.marked) << c.html;
}

TEST(ServedPage, TheServerMarksThePageAndItsHeadAnswer) {
  testing::TestServer server;
  ASSERT_TRUE(server.process->started());
  const auto page = testing::request(server.port(), "GET", "/");
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find(kMark), std::string::npos);
  // The length must count the marked body that is sent, not the file on disk.
  EXPECT_EQ(page.header("content-length"), std::to_string(page.body.size()));
  // HEAD on /index.html must report the same length as GET / with no body, so both paths serve the
  // same marked page.
  const auto head = testing::request(server.port(), "HEAD", "/index.html");
  EXPECT_EQ(head.header("content-length"), std::to_string(page.body.size()));
  EXPECT_TRUE(head.body.empty());
  // Other files go out as they are.
  EXPECT_EQ(testing::request(server.port(), "GET", "/pawnforge_core.wasm").body,
            testing::readFile(server.web.root / "pawnforge_core.wasm"));
}

}  // namespace
}  // namespace pawnforge::server
