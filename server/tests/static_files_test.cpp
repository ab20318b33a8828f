// The web mirror's files: types, caching, the page for "/" and room links, and no way out of
// the web root.
#include <gtest/gtest.h>

#include "test_support.h"

using namespace pawnforge::server::testing;

TEST(StaticFiles, ServedWithTypesAndCaching) {
  TestServer server;
  ASSERT_TRUE(server.process->started());
  struct Case {
    const char* target;
    const char* type;
    const char* cache;
  };
  for (const Case& c : {
           // Only a name carrying a hyphen and a hex hash gets year-long immutable caching, as in
           // app-3f9a1c2b.js and app-deadbeef.css. The page, app.css and other unhashed files get
           // no-cache. The query string does not change which file "/" serves. "%61pp.css" is
           // decoded to app.css and treated as unhashed.
           Case{"/", "text/html; charset=utf-8", "no-cache"},
           Case{"/?room=AB12CD", "text/html; charset=utf-8", "no-cache"},
           Case{"/index.html", "text/html; charset=utf-8", "no-cache"},
           Case{"/assets/app-3f9a1c2b.js", "text/javascript; charset=utf-8", "public, max-age=31536000, immutable"},
           Case{"/assets/app.css", "text/css; charset=utf-8", "no-cache"},
           // A hexadecimal hash may hold no digit.
           Case{"/assets/app-deadbeef.css", "text/css; charset=utf-8", "public, max-age=31536000, immutable"},
           Case{"/pawnforge_core.mjs", "text/javascript; charset=utf-8", "no-cache"},
           Case{"/pawnforge_core.wasm", "application/wasm", "no-cache"},
           Case{"/icons/icon.png", "image/png", "no-cache"},
           Case{"/icons/logo.svg", "image/svg+xml", "no-cache"},
           Case{"/fonts/inter.woff2", "font/woff2", "no-cache"},
           Case{"/assets/%61pp.css", "text/css; charset=utf-8", "no-cache"},
       }) {
    auto answer = request(server.port(), "GET", c.target);
    EXPECT_EQ(answer.status, 200) << c.target;
    EXPECT_EQ(answer.header("content-type"), c.type) << c.target;
    EXPECT_EQ(answer.header("cache-control"), c.cache) << c.target;
  }
  // The page is marked as served by a Pawnforge server, in its head.
  EXPECT_EQ(request(server.port(), "GET", "/?room=AB12CD").body,
            "<!doctype html><head><meta name=\"pawnforge-server\" content=\"same-origin\"><title>Pawnforge</title>");
  // Files that are not HTML come back byte for byte, without the mark.
  EXPECT_EQ(request(server.port(), "GET", "/pawnforge_core.wasm").body, readFile(server.web.root / "pawnforge_core.wasm"));

  auto head = request(server.port(), "HEAD", "/pawnforge_core.wasm");
  EXPECT_EQ(head.status, 200);
  // The length 8 matches the eight bytes WebRoot writes for the wasm module, and the body stays
  // empty for HEAD.
  EXPECT_EQ(head.header("content-length"), "8");
  EXPECT_TRUE(head.body.empty());
}

TEST(StaticFiles, NothingOutsideTheRootAndNoListings) {
  TestServer server;
  struct Case {
    const char* target;
    int status;
  };
  for (const Case& c : {
           // Raw, percent-encoded (including an encoded slash) and backslash ".." paths get 404.
           // The two links in the root lead out of it and get 403. Folders get 404 rather than a
           // listing. A NUL escape or a malformed escape gets 400.
           Case{"/../secret.txt", 404},
           Case{"/assets/../../secret.txt", 404},
           Case{"/%2e%2e/secret.txt", 404},
           Case{"/%2E%2E%2Fsecret.txt", 404},
           Case{"/assets/%2e%2e/%2e%2e/secret.txt", 404},
           Case{"/..%5csecret.txt", 404},
           Case{"/leak.txt", 403},
           Case{"/outside/secret.txt", 403},
           Case{"/assets", 404},
           Case{"/assets/", 404},
           Case{"/icons/", 404},
           Case{"/missing.js", 404},
           Case{"/%00index.html", 400},
           Case{"/%zz", 400},
       }) {
    auto answer = request(server.port(), "GET", c.target);
    EXPECT_EQ(answer.status, c.status) << c.target;
    // No answer, whatever its status, may carry the text of the file beside the root.
    EXPECT_EQ(answer.body.find("secret"), std::string::npos) << c.target;
    if (c.status == 403) {
      // A 403 answer is JSON with its message under "error".
      EXPECT_EQ(answer.json()["error"], "Accès refusé.") << c.target;
    }
  }
}
