// The request of GET /api/chesscom/profile/{username}?limit=N, read from the raw target.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "chess/result.h"

namespace pawnforge::server {

inline constexpr std::size_t kDefaultProfileGames = 25;
inline constexpr std::size_t kMaxProfileGames = 50;

struct ProfileQuery {
  std::string username;  // decoded and trimmed
  std::size_t limit = kDefaultProfileGames;
};

// The name of /api/chesscom/profile/{name} (still percent-encoded) and the query string after
// '?': the name decoded and trimmed, 2 to 40 characters, valid UTF-8 without control characters;
// `limit` a whole number from 1 to 50, absent = 25. The error is a French message for a 400.
Result<ProfileQuery, std::string> readProfileQuery(std::string_view encodedName, std::string_view query);

}  // namespace pawnforge::server
