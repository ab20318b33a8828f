/*
 * One table drives both lookups: for each file name the test expects the full Content-Type header
 * from mimeTypeFor and the bare type from mediaTypeFor. The cases show that text types carry ";
 * charset=utf-8" only in the header. The extension is matched without regard to case, as
 * "INDEX.HTML" shows. Only the last extension counts, so "archive.html.gz" is not HTML. Unknown
 * and missing extensions fall back to application/octet-stream.
 */
#include "native/mime_types.h"

#include <gtest/gtest.h>

namespace pawnforge::native {
namespace {

struct MimeCase {
  const char* fileName;
  const char* header;  // the server's Content-Type
  const char* media;   // the desktop scheme's type
};

TEST(MimeTypes, OneTableGivesTheHeaderAndTheBareTypeByExtension) {
  const MimeCase cases[] = {
      {"index.html", "text/html; charset=utf-8", "text/html"},
      {"assets/app.js", "text/javascript; charset=utf-8", "text/javascript"},
      {"pawnforge_core.mjs", "text/javascript; charset=utf-8", "text/javascript"},
      {"assets/app.css", "text/css; charset=utf-8", "text/css"},
      {"pawnforge_core.wasm", "application/wasm", "application/wasm"},
      {"icons/128x128.png", "image/png", "image/png"},
      {"pieces/wK.svg", "image/svg+xml", "image/svg+xml"},
      {"openings.json", "application/json", "application/json"},
      {"INDEX.HTML", "text/html; charset=utf-8", "text/html"},
      {"blob.bin", "application/octet-stream", "application/octet-stream"},
      {"no_extension", "application/octet-stream", "application/octet-stream"},
      {"archive.html.gz", "application/octet-stream", "application/octet-stream"},
  };
  // Each case checks both functions, and the file name is streamed into the message so a failure
  // names the entry.
  for (const MimeCase& c : cases) {
    EXPECT_EQ(mimeTypeFor(c.fileName), c.header) << c.fileName;
    EXPECT_EQ(mediaTypeFor(c.fileName), c.media) << c.fileName;
  }
}

}  // namespace
}  // namespace pawnforge::native
