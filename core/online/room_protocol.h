// The room protocol's client messages as values, and the limits every field must meet. The JSON
// reader (json/room_json.h) fills these; the room logic (room_game.h) acts on them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace pawnforge::online {

struct ProfileStats {
  long long games = 0;
  long long wins = 0;
  long long draws = 0;
  long long losses = 0;
  friend bool operator==(const ProfileStats&, const ProfileStats&) = default;
};

struct ChessComShare {
  std::string username;
  std::optional<double> bullet;
  std::optional<double> blitz;
  std::optional<double> rapid;
  friend bool operator==(const ChessComShare&, const ChessComShare&) = default;
};

// What a player shows to the others in a room; only these fields are ever handed on.
struct PlayerProfile {
  std::string avatar;
  std::string color;
  std::string bio;
  std::string favoriteOpening;
  ProfileStats stats;
  std::optional<ChessComShare> chesscom;
  friend bool operator==(const PlayerProfile&, const PlayerProfile&) = default;
};

enum class PreferredColor { White, Black, Random };

// Who sends a create or a join: the seat belongs to the pair (sessionId, clientId).
struct Identity {
  std::string sessionId;
  std::string clientId;
  std::string playerName;
  std::optional<PlayerProfile> profile;
  friend bool operator==(const Identity&, const Identity&) = default;
};

struct Ping {
  double ts = 0;
  friend bool operator==(const Ping&, const Ping&) = default;
};
struct CreateRoom {
  Identity who;
  int initialSeconds = 300;
  int incrementSeconds = 2;
  PreferredColor preferredColor = PreferredColor::Random;
  friend bool operator==(const CreateRoom&, const CreateRoom&) = default;
};
struct JoinRoom {
  Identity who;
  std::string roomCode;  // trimmed, in capitals
  friend bool operator==(const JoinRoom&, const JoinRoom&) = default;
};
struct MakeMove {
  std::string sessionId;
  std::string roomCode;
  std::string uci;
  friend bool operator==(const MakeMove&, const MakeMove&) = default;
};
struct Resign {
  std::string sessionId;
  std::string roomCode;
  friend bool operator==(const Resign&, const Resign&) = default;
};
struct Rematch {
  std::string sessionId;
  std::string roomCode;
  friend bool operator==(const Rematch&, const Rematch&) = default;
};

using ClientMessage = std::variant<Ping, CreateRoom, JoinRoom, MakeMove, Resign, Rematch>;

// Field limits. Lengths of names and texts count characters (code points), not bytes.
inline constexpr int kMinInitialSeconds = 30;
inline constexpr int kMaxInitialSeconds = 10800;
inline constexpr int kMaxIncrementSeconds = 60;
inline constexpr long long kMaxStatCount = 1'000'000'000;

bool validSessionId(std::string_view text);    // 4 to 64 characters
bool validClientId(std::string_view text);     // ^[a-z0-9]{16,40}$
bool validPlayerName(std::string_view text);   // 1 to 32 characters
bool validAppVersion(std::string_view text);   // ^[0-9.]{3,12}$
bool validRoomCode(std::string_view text);     // 4 to 12 characters
bool validUciText(std::string_view text);      // 4 or 5 characters
// Character count of UTF-8 text within [low, high]; invalid UTF-8 never fits.
bool textFits(std::string_view text, std::size_t low, std::size_t high);

// A typed code as the room knows it: spaces around it dropped, letters in capitals.
std::string normalizeRoomCode(std::string_view text);

}  // namespace pawnforge::online
