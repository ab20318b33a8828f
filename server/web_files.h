// The web mirror's files as they go out: the best encoding the browser accepts among the
// compressed siblings written at build time (file.br, file.gz), validators (ETag,
// Last-Modified) and the cache policy. The page itself is prepared in memory: it is marked as
// served by a Pawnforge server, then compressed, so every form of it carries the mark and its
// own validator.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "chess/result.h"

namespace pawnforge::server {

struct WebFile {
  std::filesystem::path path;                // the bytes to stream, unless `text` holds them
  std::shared_ptr<const std::string> text;   // the prepared page
  std::uintmax_t size = 0;
  std::string contentType;
  std::string contentEncoding;               // "", "br" or "gzip"
  std::string cacheControl;
  std::string etag;                          // strong, one per encoding
  std::string lastModified;                  // an HTTP date
  bool html = false;
};

// The encodings a browser accepts, from its Accept-Encoding header (q=0 refuses one).
struct AcceptedEncodings {
  bool brotli = false;
  bool gzip = false;
};
AcceptedEncodings acceptedEncodings(std::string_view header);


// True when an If-None-Match header names `etag` (or is "*").
bool etagMatches(std::string_view ifNoneMatch, std::string_view etag);

class WebFiles {
 public:
  explicit WebFiles(std::filesystem::path canonicalRoot);

  // The file a request target names in the best accepted encoding; fails with an HTTP status
  // as resolveStaticFile does.
  Result<WebFile, unsigned> find(std::string_view target, AcceptedEncodings accepted);

 private:
  struct PreparedPage {
    std::filesystem::file_time_type modified;
    std::uintmax_t size = 0;
    std::shared_ptr<const std::string> identity, brotli, gzip;
    std::string etag;
  };
  std::shared_ptr<const PreparedPage> page(const std::filesystem::path& path);

  std::filesystem::path root_;
  std::mutex mutex_;
  std::map<std::filesystem::path, std::shared_ptr<const PreparedPage>> pages_;
};

}  // namespace pawnforge::server
