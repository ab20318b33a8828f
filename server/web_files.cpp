/*
 * Decides what the server sends for a file of the web root: its type, caching, encoding and
 * validators. find resolves the target through resolveStaticFile. An HTML page then goes through
 * page(), which reads the file, inserts the served mark, compresses the result with brotli and
 * gzip in memory, and keeps it per path under mutex_ until the file's time or size changes. Any
 * other file is sent from disk, or from a .br or .gz sibling written beside it when the client
 * accepts that coding and the sibling is not older. acceptedEncodings and etagMatches parse the
 * request headers that steer these choices.
 */
#include "server/web_files.h"

#include <brotli/encode.h>
#include <zlib.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>

#include "server/served_page.h"
#include "server/static_files.h"

namespace pawnforge::server {

namespace fs = std::filesystem;

namespace {

// Lower-case digits with no leading zeros, so 255 gives "ff". The do-while gives "0" for zero.
std::string hex(std::uint64_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  do {
    out.insert(out.begin(), kDigits[value & 15]);
    value >>= 4;
  } while (value);
  return out;
}

// Each byte is xored in and then multiplied, wrapping modulo 2^64. The result names the page's
// content in its ETag.
std::uint64_t fnv1a(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string httpDate(fs::file_time_type modified) {
  // The file clock is converted to the system clock and truncated to whole seconds, then formatted
  // in UTC in the fixed form HTTP dates use.
  const auto system = std::chrono::file_clock::to_sys(modified);
  const std::time_t seconds = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(system));
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
  return text;
}

std::string lower(std::string_view text) {
  std::string out(text);
  // Only ASCII letters change, so the locale has no effect.
  for (auto& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return out;
}

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  // Only spaces and tabs are removed. A blank text gives an empty view, so " gzip " becomes
  // "gzip".
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::shared_ptr<const std::string> brotliOf(const std::string& text) {
  // A buffer of the largest possible compressed size lets one call finish. A null result makes
  // find fall back to another form.
  std::string out(BrotliEncoderMaxCompressedSize(text.size()), '\0');
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, text.size(),
                             reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data())))
    return nullptr;
  out.resize(size);
  return std::make_shared<const std::string>(std::move(out));
}

std::shared_ptr<const std::string> gzipOf(const std::string& text) {
  z_stream stream{};
  // 16 + window bits: a gzip wrapper rather than a zlib one.
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
    return nullptr;
  // deflateBound plus a margin for the gzip header and trailer lets a single Z_FINISH call finish
  // the whole page.
  std::string out(deflateBound(&stream, text.size()) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  // The buffer is freed by deflateEnd before this check, so a failed compression leaks nothing and
  // yields null.
  if (status != Z_STREAM_END) return nullptr;
  return std::make_shared<const std::string>(std::move(out));
}

// A compressed sibling written at build time, used only when it is a plain file at least as new
// as the file it compresses (an older one belongs to a previous build).
std::optional<fs::path> freshSibling(const fs::path& file, const char* suffix, fs::file_time_type modified) {
  fs::path sibling = file;
  sibling += suffix;
  std::error_code error;
  // symlink_status does not follow links, so a linked sibling is never used. A sibling with
  // exactly the same time counts as fresh.
  const auto status = fs::symlink_status(sibling, error);
  if (error || !fs::is_regular_file(status)) return std::nullopt;
  const auto siblingModified = fs::last_write_time(sibling, error);
  if (error || siblingModified < modified) return std::nullopt;
  return sibling;
}

}  // namespace

AcceptedEncodings acceptedEncodings(std::string_view header) {
  AcceptedEncodings accepted;
  while (!header.empty()) {
    const auto comma = header.find(',');
    const std::string_view item = header.substr(0, comma);
    header = comma == std::string_view::npos ? std::string_view{} : header.substr(comma + 1);
    const auto semicolon = item.find(';');
    // Only the name before the first ';' is kept, trimmed and lower-cased, so "gzip, deflate, br"
    // sets both flags.
    const std::string name = lower(trim(item.substr(0, semicolon)));
    bool refused = false;
    if (semicolon != std::string_view::npos) {
      const std::string parameter = lower(trim(item.substr(semicolon + 1)));
      if (parameter.starts_with("q=")) {
        const std::string value = parameter.substr(2);
        // A q value made only of '0' and '.' refuses the coding, as in "br;q=0" or "br;q=0.000".
        // Any other value, or none, accepts it.
        refused = value.find_first_not_of("0.") == std::string::npos;
      }
    }
    // A later mention of the same coding overrides an earlier one. Names other than br, gzip and
    // x-gzip change nothing.
    if (name == "br") accepted.brotli = !refused;
    if (name == "gzip" || name == "x-gzip") accepted.gzip = !refused;
  }
  return accepted;
}

bool etagMatches(std::string_view ifNoneMatch, std::string_view etag) {
  while (!ifNoneMatch.empty()) {
    const auto comma = ifNoneMatch.find(',');
    std::string_view item = trim(ifNoneMatch.substr(0, comma));
    ifNoneMatch = comma == std::string_view::npos ? std::string_view{} : ifNoneMatch.substr(comma + 1);
    if (item == "*") return true;
    // Weak comparison, as revalidation allows.
    if (item.starts_with("W/")) item.remove_prefix(2);
    if (item == etag) return true;
  }
  return false;
}

WebFiles::WebFiles(fs::path canonicalRoot) : root_(std::move(canonicalRoot)) {}

std::shared_ptr<const WebFiles::PreparedPage> WebFiles::page(const fs::path& path) {
  std::error_code error;
  const auto modified = fs::last_write_time(path, error);
  if (error) return nullptr;
  const auto size = fs::file_size(path, error);
  if (error) return nullptr;
  {
    std::lock_guard lock(mutex_);
    auto it = pages_.find(path);
    if (it != pages_.end() && it->second->modified == modified && it->second->size == size) return it->second;
  }
  // Reading and compressing happen outside the lock, so one slow rebuild does not hold back other
  // requests. Two concurrent misses may both build, and the last one stored stays.
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  const std::string original{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto prepared = std::make_shared<PreparedPage>();
  prepared->modified = modified;
  prepared->size = size;
  auto marked = std::make_shared<const std::string>(markServedPage(original));
  prepared->brotli = brotliOf(*marked);
  prepared->gzip = gzipOf(*marked);
  // The hash covers the marked text rather than the file bytes, so a change to the mark also
  // changes the tag.
  prepared->etag = hex(fnv1a(*marked));
  prepared->identity = std::move(marked);
  std::lock_guard lock(mutex_);
  // A few pages at most; a rebuilt one replaces its entry.
  pages_[path] = prepared;
  return prepared;
}

Result<WebFile, unsigned> WebFiles::find(std::string_view target, AcceptedEncodings accepted) {
  auto resolved = resolveStaticFile(root_, target);
  if (!resolved) return fail(resolved.error());
  std::error_code error;
  const auto modified = fs::last_write_time(resolved->path, error);
  if (error) return fail(404u);

  WebFile file;
  file.contentType = resolved->contentType;
  file.cacheControl = resolved->cacheControl;
  file.lastModified = httpDate(modified);
  // Only types that begin with text/html take the marked, cached path.
  file.html = file.contentType.starts_with("text/html");

  if (file.html) {
    auto prepared = page(resolved->path);
    if (!prepared) return fail(404u);
    file.text = prepared->identity;
    file.etag = prepared->etag;
    // brotli is preferred over gzip. A coding whose compression failed is skipped, ending at the
    // marked text.
    if (accepted.brotli && prepared->brotli) {
      file.text = prepared->brotli;
      file.contentEncoding = "br";
    } else if (accepted.gzip && prepared->gzip) {
      file.text = prepared->gzip;
      file.contentEncoding = "gzip";
    }
    file.size = file.text->size();
    // A hash of "1a2b" sent as gzip gives the tag "1a2b-gzip" in quotes, so each form has its own
    // validator.
    file.etag = "\"" + file.etag + (file.contentEncoding.empty() ? "" : "-" + file.contentEncoding) + "\"";
    return file;
  }

  file.path = resolved->path;
  // Freshness is judged against the original's time, not the sibling's.
  if (auto br = accepted.brotli ? freshSibling(resolved->path, ".br", modified) : std::nullopt) {
    file.path = *br;
    file.contentEncoding = "br";
  } else if (auto gz = accepted.gzip ? freshSibling(resolved->path, ".gz", modified) : std::nullopt) {
    file.path = *gz;
    file.contentEncoding = "gzip";
  }
  const auto originalSize = fs::file_size(resolved->path, error);
  if (error) return fail(404u);
  file.size = fs::file_size(file.path, error);
  if (error) return fail(404u);
  // The tag uses the original's size and its time in raw clock ticks, so any touch of the source
  // changes it. An 8-byte file gives a tag beginning with "8-". file.size is the size of the file
  // actually sent, for Content-Length.
  const auto stamp = static_cast<std::uint64_t>(modified.time_since_epoch().count());
  file.etag = "\"" + hex(originalSize) + "-" + hex(stamp) +
              (file.contentEncoding.empty() ? "" : "-" + file.contentEncoding) + "\"";
  return file;
}

}  // namespace pawnforge::server
