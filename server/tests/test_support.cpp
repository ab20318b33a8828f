/*
 * Builds the temporary web root the server tests read and starts a server on it. WebRoot makes a
 * unique folder with mkdtemp and writes the files under base/web. It puts secret.txt beside the
 * root with a file link and a folder link reaching it, and its destructor removes the whole
 * folder. TestServer declares web before process, so the root exists when the server starts and
 * the server is destroyed, and so stopped, before the folder goes.
 */
#include "test_support.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace pawnforge::server::testing {

namespace fs = std::filesystem;

namespace {
void write(const fs::path& path, const std::string& text) {
  // Missing parent folders such as assets/ or icons/ are made first, so callers need no separate
  // step.
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}
}  // namespace

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

WebRoot::WebRoot() {
  std::string pattern = (fs::temp_directory_path() / "pawnforge-web-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in the writable buffer with a unique name and creates that folder.
  base = mkdtemp(pattern.data());
  root = base / "web";
  write(root / "index.html", "<!doctype html><head><title>Pawnforge</title>");
  write(root / "assets" / "app-3f9a1c2b.js", "export const x = 1;");
  write(root / "assets" / "app.css", "body{}");
  write(root / "assets" / "app-deadbeef.css", "body{}");
  write(root / "pawnforge_core.mjs", "export default 1;");
  // The length is given explicitly so the embedded zero bytes are kept. The tests expect exactly
  // eight bytes.
  write(root / "pawnforge_core.wasm", std::string("\0asm\1\0\0\0", 8));
  write(root / "icons" / "icon.png", "\x89PNG");
  write(root / "icons" / "logo.svg", "<svg/>");
  write(root / "fonts" / "inter.woff2", "wOF2");
  write(base / "secret.txt", "secret");
  // secret.txt lives in base, outside root, so these links are the only way a request could reach
  // it from the web root.
  fs::create_symlink(base / "secret.txt", root / "leak.txt");
  fs::create_directory_symlink(base, root / "outside");
}

WebRoot::~WebRoot() {
  std::error_code ignored;
  fs::remove_all(base, ignored);
}

TestServer::TestServer(std::vector<std::string> extra) {
  // The caller's extra arguments come after these defaults.
  std::vector<std::string> args{"--web", web.root.string(), "--engines", "2", "--rate-limit", "0"};
  args.insert(args.end(), extra.begin(), extra.end());
  process = std::make_unique<ServerProcess>(args);
}

}  // namespace pawnforge::server::testing
