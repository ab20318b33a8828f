#include "server/chesscom/profile_query.h"

#include <charconv>

#include "chess/utf8.h"
#include "native/utf8.h"
#include "server/chesscom/chesscom_errors.h"
#include "server/static_files.h"

namespace pawnforge::server {

namespace {

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

Result<ProfileQuery, std::string> readProfileQuery(std::string_view encodedName, std::string_view query) {
  ProfileQuery out;
  const auto decoded = percentDecode(encodedName);
  if (!decoded || !native::isValidUtf8(*decoded)) return fail(std::string(kChessComBadCharacters));
  out.username = std::string(trimmed(*decoded));
  if (native::hasControlCharacter(out.username)) return fail(std::string(kChessComBadCharacters));
  const std::size_t length = chess::countCodePoints(out.username);
  if (length < 2 || length > 40) return fail(std::string(kChessComBadName));
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    if (!pair.starts_with("limit=")) continue;
    const std::string_view value = pair.substr(6);
    std::size_t limit = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), limit);
    if (error != std::errc() || end != value.data() + value.size() || limit < 1 || limit > kMaxProfileGames)
      return fail(std::string(kChessComBadLimit));
    out.limit = limit;
  }
  return out;
}

}  // namespace pawnforge::server
