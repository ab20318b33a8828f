/*
 * Turns the raw name segment and the query string of the profile request into a ProfileQuery. The
 * name is percent-decoded and checked as UTF-8, then validated by readChessComUsername, whose
 * error passes through unchanged. The query is split on '&' and only limit= pairs are read; each
 * valid one overwrites the last, and the first invalid one fails the request.
 */
#include "server/chesscom/profile_query.h"

#include <charconv>

#include "diagnostic/scan.h"
#include "native/utf8.h"
#include "server/chesscom/chesscom_errors.h"
#include "server/static_files.h"

namespace pawnforge::server {

Result<ProfileQuery, std::string> readProfileQuery(std::string_view encodedName, std::string_view query) {
  ProfileQuery out;
  const auto decoded = percentDecode(encodedName);
  if (!decoded || !native::isValidUtf8(*decoded)) return fail(std::string(kChessComBadCharacters));
  auto name = diagnostic::readChessComUsername(*decoded);
  if (!name) return fail(name.error());
  out.username = std::move(*name);
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    // Other parameters are ignored, and so is a bare limit without '='.
    if (!pair.starts_with("limit=")) continue;
    const std::string_view value = pair.substr(6);
    std::size_t limit = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), limit);
    // from_chars rejects an empty value or a sign, and the end check rejects trailing text, so
    // limit= and limit=10x both fail.
    if (error != std::errc() || end != value.data() + value.size() || limit < 1 || limit > kMaxProfileGames)
      return fail(std::string(kChessComBadLimit));
    out.limit = limit;
  }
  return out;
}

}  // namespace pawnforge::server
