/*
 * Reads the JSON frames an online player sends, writes the room frames and stored room records as
 * JSON text, and reads a stored room back. readClientMessage first tries a flat reader for the
 * frequent seat messages (move, resign, rematch), then falls back to a full JSON tree for every
 * type. Writing is done by hand into strings: followRoomMoves keeps a cached pair of move lists in
 * step with the room's tree, so each move usually appends one move instead of rewriting the whole
 * list. roomStateOpening writes everything except the viewer's colour and leaves the object open,
 * so one opening can be closed per viewer with roomStateEnding. roomStoreText and
 * roomFromStoreJson are a pair: the store keeps the moves as UCI only, and reading replays them
 * onto the room.
 */
#include "json/room_json.h"

#include <algorithm>
#include <cmath>

#include "json/flat_object.h"
#include "json/match_json.h"

namespace pawnforge::records {
namespace {

using namespace std::string_view_literals;

using online::PreferredColor;

// Error text for a frame that does not parse or is not a JSON object.
const std::string kUnreadable = "Message illisible : un objet JSON est attendu.";

// The one error shape for a member at fault: fieldError("roomCode") gives "Champ invalide :
// roomCode.".
std::string fieldError(std::string_view field) { return "Champ invalide : " + std::string(field) + "."; }

// A member as the text rules see it: absent (or null), not a text, or a text.
struct TextMember {
  // False when the member is absent or null; readText then succeeds only if the member is not
  // required.
  bool present = false;
  // False when the member is present but not a string, which always fails its rule.
  bool text = false;
  // A view into the JSON or flat object that was searched, so it is valid only while that object
  // lives.
  std::string_view value;
};

// The tree form of the lookup treats null the same as absent, and any non-string as present but
// not text.
TextMember member(const Json& json, const char* name) {
  auto found = json.find(name);
  if (found == json.end() || found->is_null()) return {};
  if (!found->is_string()) return {true, false, {}};
  return {true, true, found->get_ref<const std::string&>()};
}

// The flat form never reports a non-text: a member it finds is taken as a text, and only absence
// differs.
TextMember member(const FlatObject& flat, const char* name) {
  const auto found = flat.find(name);
  return found ? TextMember{true, true, *found} : TextMember{};
}

// A text member within its rule; `required` false lets it be absent (or null).
template <class Object>
bool readText(const Object& json, const char* name, bool required, bool (*valid)(std::string_view), std::string& out) {
  // An absent optional member succeeds and leaves `out` untouched, so the caller's default stays
  // in place.
  const auto found = member(json, name);
  if (!found.present) return !required;
  if (!found.text || !valid(found.value)) return false;
  out = found.value;
  return true;
}

// A whole number within [low, high]; JavaScript sends whole numbers, sometimes as 300.0.
bool readWhole(const Json& json, const char* name, long long low, long long high, long long& out) {
  // Unlike readOptionalNumber, an absent member fails here, so optional fields are checked for
  // presence before the call; null is neither integer nor float and fails.
  auto found = json.find(name);
  if (found == json.end()) return false;
  double value = 0;
  if (found->is_number_integer()) {
    // An unsigned value above `high` is refused before get<long long>, which would otherwise wrap
    // it; 2^64−1 would read as −1 and could pass a low bound.
    if (found->is_number_unsigned() && found->get<unsigned long long>() > static_cast<unsigned long long>(high)) return false;
    value = static_cast<double>(found->get<long long>());
  } else if (found->is_number_float()) {
    value = found->get<double>();
    // Accepts 300.0 as 300 but refuses 300.5, NaN and infinities.
    if (!std::isfinite(value) || value != std::floor(value)) return false;
  } else {
    return false;
  }
  // Both kinds are compared as doubles; a value that passes is whole, so the conversion on the
  // next line keeps it exact.
  if (value < static_cast<double>(low) || value > static_cast<double>(high)) return false;
  out = static_cast<long long>(value);
  return true;
}

// Absent or null leaves `out` empty and succeeds; a present value must be a finite number no
// larger than 1e6 in magnitude.
bool readOptionalNumber(const Json& json, const char* name, std::optional<double>& out) {
  auto found = json.find(name);
  if (found == json.end() || found->is_null()) return true;
  if (!found->is_number()) return false;
  const double value = found->get<double>();
  if (!std::isfinite(value) || std::fabs(value) > 1e6) return false;
  out = value;
  return true;
}

// The fields are checked in this order, so a frame bad in both sessionId and playerName is
// reported as sessionId.
Result<online::Identity, std::string> readIdentity(const Json& json) {
  online::Identity who;
  if (!readText(json, "sessionId", true, online::validSessionId, who.sessionId)) return fail(fieldError("sessionId"));
  if (!readText(json, "clientId", true, online::validClientId, who.clientId)) return fail(fieldError("clientId"));
  if (!readText(json, "playerName", true, online::validPlayerName, who.playerName)) return fail(fieldError("playerName"));
  std::string version;
  if (!readText(json, "appVersion", false, online::validAppVersion, version)) return fail(fieldError("appVersion"));
  // The profile is optional (null counts as absent); a bad one returns profileFromJson's own
  // error, which names the "profile." field.
  auto profile = json.find("profile");
  if (profile != json.end() && !profile->is_null()) {
    auto read = profileFromJson(*profile);
    if (!read) return fail(read.error());
    who.profile = std::move(*read);
  }
  return who;
}

// Identity is read first, so its errors come before those of the clock or colour fields.
Result<online::CreateRoom, std::string> readCreate(const Json& json) {
  auto who = readIdentity(json);
  if (!who) return fail(who.error());
  online::CreateRoom create;
  create.who = std::move(*who);
  long long number = 0;
  // A missing or null time keeps the CreateRoom default; a present one must be whole and lie
  // within the allowed bounds.
  if (json.contains("initialSeconds") && !json["initialSeconds"].is_null()) {
    if (!readWhole(json, "initialSeconds", online::kMinInitialSeconds, online::kMaxInitialSeconds, number)) {
      return fail(fieldError("initialSeconds"));
    }
    create.initialSeconds = static_cast<int>(number);
  }
  if (json.contains("incrementSeconds") && !json["incrementSeconds"].is_null()) {
    if (!readWhole(json, "incrementSeconds", 0, online::kMaxIncrementSeconds, number)) {
      return fail(fieldError("incrementSeconds"));
    }
    create.incrementSeconds = static_cast<int>(number);
  }
  auto color = json.find("preferredColor");
  if (color != json.end() && !color->is_null()) {
    // A non-string becomes an empty name, which matches none of the three and so fails; the names
    // are case-sensitive.
    const std::string name = color->is_string() ? color->get<std::string>() : "";
    if (name == "white") create.preferredColor = PreferredColor::White;
    else if (name == "black") create.preferredColor = PreferredColor::Black;
    else if (name == "random") create.preferredColor = PreferredColor::Random;
    else return fail(fieldError("preferredColor"));
  }
  return create;
}

// sessionId and roomCode, shared by the messages a seated player sends.
template <class Object>
bool readSeatFields(const Object& json, std::string& sessionId, std::string& roomCode, std::string& error) {
  // roomCode is checked against its rule in the form it was sent, and only then normalized.
  if (!readText(json, "sessionId", true, online::validSessionId, sessionId)) {
    error = fieldError("sessionId");
    return false;
  }
  if (!readText(json, "roomCode", true, online::validRoomCode, roomCode)) {
    error = fieldError("roomCode");
    return false;
  }
  roomCode = online::normalizeRoomCode(roomCode);
  return true;
}

// Reads a stored seat: null is an empty seat, and any shape error gives the bare text "seat"
// rather than a field error. Only the types of the texts are checked here, not their lengths.
Result<std::optional<online::Seat>, std::string> seatFromJson(const Json& json) {
  if (json.is_null()) return std::optional<online::Seat>{};
  if (!json.is_object()) return fail(std::string("seat"));
  online::Seat seat;
  if (!json.value("sessionId", Json()).is_string() || !json.value("clientId", Json()).is_string() ||
      !json.value("name", Json()).is_string()) {
    return fail(std::string("seat"));
  }
  seat.sessionId = json["sessionId"].get<std::string>();
  seat.clientId = json["clientId"].get<std::string>();
  seat.name = json["name"].get<std::string>();
  auto profile = json.find("profile");
  if (profile != json.end() && !profile->is_null()) {
    auto read = profileFromJson(*profile);
    if (!read) return fail(read.error());
    seat.profile = std::move(*read);
  }
  return std::optional<online::Seat>{std::move(seat)};
}

// The messages a seated player sends (`type`), or nothing for the other types.
template <class Object>
std::optional<Result<online::ClientMessage, std::string>> readSeatMessage(const Object& json, std::string_view type) {
  using Read = Result<online::ClientMessage, std::string>;
  // Returns nullopt for any other type so the caller can try other readers. A matched type with a
  // bad field returns an error instead. The template works on both the tree and the flat object
  // through the two member overloads.
  std::string error;
  if (type == "make_move") {
    online::MakeMove move;
    if (!readSeatFields(json, move.sessionId, move.roomCode, error)) return Read(fail(error));
    if (!readText(json, "uci", true, online::validUciText, move.uci)) return Read(fail(fieldError("uci")));
    return Read(online::ClientMessage{std::move(move)});
  }
  if (type == "resign") {
    online::Resign resign;
    if (!readSeatFields(json, resign.sessionId, resign.roomCode, error)) return Read(fail(error));
    return Read(online::ClientMessage{std::move(resign)});
  }
  if (type == "rematch") {
    online::Rematch rematch;
    if (!readSeatFields(json, rematch.sessionId, rematch.roomCode, error)) return Read(fail(error));
    return Read(online::ClientMessage{std::move(rematch)});
  }
  return std::nullopt;
}

}  // namespace

// The chesscom object is written only when an account is shared, and each rating only when it is
// present.
Json toJson(const online::PlayerProfile& profile) {
  Json json{{"avatar", profile.avatar},
            {"color", profile.color},
            {"bio", profile.bio},
            {"favoriteOpening", profile.favoriteOpening},
            {"stats",
             {{"games", profile.stats.games},
              {"wins", profile.stats.wins},
              {"draws", profile.stats.draws},
              {"losses", profile.stats.losses}}}};
  // Absent ratings are left out of the object rather than written as null; the reader accepts
  // either form.
  if (profile.chesscom) {
    Json account{{"username", profile.chesscom->username}};
    if (profile.chesscom->bullet) account["bullet"] = *profile.chesscom->bullet;
    if (profile.chesscom->blitz) account["blitz"] = *profile.chesscom->blitz;
    if (profile.chesscom->rapid) account["rapid"] = *profile.chesscom->rapid;
    json["chesscom"] = std::move(account);
  }
  return json;
}

// Each error names the path of the member at fault, such as "profile.stats.wins", and the first
// bad member in table order is the one reported.
Result<online::PlayerProfile, std::string> profileFromJson(const Json& json) {
  if (!json.is_object()) return fail(fieldError("profile"));
  online::PlayerProfile profile;
  // Builds a length check with bound `high`; for example, upTo(20) accepts a text when
  // textFits(text, 0, 20) holds.
  auto upTo = [](std::size_t high) { return [high](std::string_view text) { return online::textFits(text, 0, high); }; };
  struct TextField {
    const char* name;
    std::size_t high;
    bool required;
    std::string online::PlayerProfile::*member;
  };
  // avatar and color are required with bound 20; bio (160) and favoriteOpening (60) may be absent
  // or null.
  static const TextField kTexts[] = {
      {"avatar", 20, true, &online::PlayerProfile::avatar},
      {"color", 20, true, &online::PlayerProfile::color},
      {"bio", 160, false, &online::PlayerProfile::bio},
      {"favoriteOpening", 60, false, &online::PlayerProfile::favoriteOpening},
  };
  for (const auto& field : kTexts) {
    auto found = json.find(field.name);
    if (found == json.end() || found->is_null()) {
      if (field.required) return fail(fieldError(std::string("profile.") + field.name));
      continue;
    }
    if (!found->is_string() || !upTo(field.high)(found->get_ref<const std::string&>())) {
      return fail(fieldError(std::string("profile.") + field.name));
    }
    profile.*field.member = found->get<std::string>();
  }
  auto stats = json.find("stats");
  // stats is required and must be an object; each count must be a whole number from 0 to
  // kMaxStatCount.
  if (stats == json.end() || !stats->is_object()) return fail(fieldError("profile.stats"));
  struct CountField {
    const char* name;
    long long online::ProfileStats::*member;
  };
  static const CountField kCounts[] = {{"games", &online::ProfileStats::games},
                                       {"wins", &online::ProfileStats::wins},
                                       {"draws", &online::ProfileStats::draws},
                                       {"losses", &online::ProfileStats::losses}};
  for (const auto& field : kCounts) {
    if (!readWhole(*stats, field.name, 0, online::kMaxStatCount, profile.stats.*field.member)) {
      return fail(fieldError(std::string("profile.stats.") + field.name));
    }
  }
  // chesscom is optional; if present, its username must be a string that fits between 1 and 40.
  auto account = json.find("chesscom");
  if (account != json.end() && !account->is_null()) {
    if (!account->is_object()) return fail(fieldError("profile.chesscom"));
    online::ChessComShare share;
    auto username = account->find("username");
    if (username == account->end() || !username->is_string() ||
        !online::textFits(username->get_ref<const std::string&>(), 1, 40)) {
      return fail(fieldError("profile.chesscom.username"));
    }
    share.username = username->get<std::string>();
    // Any bad rating is reported as the whole "profile.chesscom" rather than the rating's own
    // name.
    if (!readOptionalNumber(*account, "bullet", share.bullet) || !readOptionalNumber(*account, "blitz", share.blitz) ||
        !readOptionalNumber(*account, "rapid", share.rapid)) {
      return fail(fieldError("profile.chesscom"));
    }
    profile.chesscom = std::move(share);
  }
  return profile;
}

// Parses without exceptions: bad JSON yields a discarded value, which is reported as kUnreadable.
Result<online::ClientMessage, std::string> readClientMessageThroughTree(std::string_view text) {
  Json json = Json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return fail(kUnreadable);
  auto type = json.find("type");
  if (type == json.end() || !type->is_string()) return fail(fieldError("type"));
  const auto& name = type->get_ref<const std::string&>();
  if (name == "ping") {
    auto ts = json.find("ts");
    if (ts == json.end() || !ts->is_number()) return fail(fieldError("ts"));
    const double value = ts->get<double>();
    // A ts that is not finite is sent back as 0 rather than refused.
    return online::ClientMessage{online::Ping{std::isfinite(value) ? value : 0}};
  }
  if (name == "create_room") {
    auto create = readCreate(json);
    if (!create) return fail(create.error());
    return online::ClientMessage{std::move(*create)};
  }
  if (name == "join_room") {
    auto who = readIdentity(json);
    if (!who) return fail(who.error());
    // Identity errors are reported before roomCode errors, as with create_room.
    online::JoinRoom join{std::move(*who), ""};
    if (!readText(json, "roomCode", true, online::validRoomCode, join.roomCode)) return fail(fieldError("roomCode"));
    join.roomCode = online::normalizeRoomCode(join.roomCode);
    return online::ClientMessage{std::move(join)};
  }
  if (auto seated = readSeatMessage(json, name)) return std::move(*seated);
  // A string type that matches none of the cases above ends here.
  return fail(std::string("Type de message inconnu."));
}

Result<online::ClientMessage, std::string> readClientMessage(std::string_view text) {
  // A move, a resignation or a vote comes many times a second from every game: read without a
  // JSON tree when the frame is flat. What reads both ways reads the same.
  if (const auto flat = FlatObject::read(text)) {
    // A flat frame without a type, or with a type that is not a seat message, falls through to the
    // tree reader. A seat message whose fields fail returns that error at once.
    if (const auto type = flat->find("type")) {
      if (auto seated = readSeatMessage(*flat, *type)) return std::move(*seated);
    }
  }
  return readClientMessageThroughTree(text);
}

namespace {

// A text the client sent (a name, a code) as a JSON string; invalid UTF-8 is replaced, as in
// every frame.
void appendString(std::string& out, std::string_view text) {
  // Codes, identifiers and most names are printable ASCII with nothing to escape: written as
  // they stand (this runs several times for every move).
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
    // Printable ASCII without a quote or backslash needs no escaping. For example, "ABC123" is
    // written between quotes as it stands, while a name with an accent goes through the library's
    // dump.
    return c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
  });
  if (!plain) {
    out += Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
    return;
  }
  out += '"';
  out += text;
  out += '"';
}

// The moves along `path`, UCI or SAN (the node's `member`): the core's own ASCII, nothing to escape.
void appendMoves(std::string& out, const std::vector<const chess::GameNode*>& path,
                 std::optional<std::string> chess::GameNode::*member) {
  // Nodes without the move member, such as the root, are skipped. A path root, e2e4, e7e5 gives
  // ["e2e4","e7e5"].
  out += '[';
  bool first = true;
  for (const auto* node : path) {
    const auto& move = node->*member;
    if (!move) continue;
    if (!first) out += ',';
    first = false;
    out += '"';
    out += *move;
    out += '"';
  }
  out += ']';
}

// One more move at the end of a written list.
void appendMove(std::string& list, const std::string& move) {
  // The list must already end in ']'. From "[]" only "[" is left (size 1), so no comma is added
  // and the result is ["e2e4"].
  list.pop_back();  // the closing bracket
  if (list.size() > 1) list += ',';
  list += '"';
  list += move;
  list += "\"]"sv;
}

// Writes {"white":…,"black":…} with white first; `write` must append to the same `out`.
template <class Write>
void appendSides(std::string& out, Write write) {
  out += R"({"white":)"sv;
  write(chess::Color::White);
  out += R"(,"black":)"sv;
  write(chess::Color::Black);
  out += '}';
}

}  // namespace

// Cases, in order: a list already at the current node is kept; a current node that is the direct
// child of the cached one, with both notations, gets one move appended; anything else, including a
// new gameId or an empty cache, rebuilds both lists from the root path.
void followRoomMoves(RoomMovesText& moves, const online::Room& room) {
  const auto& here = room.tree.current();
  if (!moves.nodeId.empty() && moves.gameId == room.gameId) {
    if (moves.nodeId == here.id) return;
    if (here.parentId == moves.nodeId && here.uci && here.san) {
      appendMove(moves.uci, *here.uci);
      appendMove(moves.san, *here.san);
      moves.nodeId = here.id;
      return;
    }
  }
  // Another game, or the lists lead elsewhere: written whole.
  const auto path = room.tree.getPathToCurrent();
  moves.gameId = room.gameId;
  moves.nodeId = here.id;
  moves.uci.clear();
  appendMoves(moves.uci, path, &chess::GameNode::uci);
  moves.san.clear();
  appendMoves(moves.san, path, &chess::GameNode::san);
}

// Builds the move lists from scratch on each call, without a cache to follow.
std::string roomStateOpening(const online::Room& room, match::Millis now) {
  RoomMovesText moves;
  followRoomMoves(moves, room);
  return roomStateOpening(room, now, moves);
}

// Written out by hand rather than through a JSON tree: it is built after every move of every
// room, and the tree's allocations were most of a move's cost.
std::string roomStateOpening(const online::Room& room, match::Millis now, const RoomMovesText& moves) {
  using chess::Color;
  // The side whose clock is running, if any; it decides which clock counts down in `remaining` and
  // is written as activeColor.
  const auto running = match::runningSide(room.tree, room.match);
  std::string out;
  // Reserves a size guess: 512 bytes plus the two move lists.
  out.reserve(512 + moves.uci.size() + moves.san.size());
  out += R"({"type":"room_state","roomCode":)"sv;
  appendString(out, room.code);
  out += R"(,"gameId":)"sv;
  appendString(out, room.gameId);
  out += R"(,"status":")"sv;
  out += online::statusName(online::roomStatus(room));
  out += R"(","movesUci":)"sv;
  out += moves.uci;
  out += R"(,"movesSan":)"sv;
  out += moves.san;
  out += R"(,"players":)"sv;
  appendSides(out, [&](Color side) {
    const auto& seat = room.seats[chess::index(side)];
    if (seat) appendString(out, seat->name);
    else out += "null";
  });
  out += R"(,"profiles":)"sv;
  appendSides(out, [&](Color side) {
    const auto& seat = room.seats[chess::index(side)];
    // Profiles go through the tree writer and frameText, unlike the rest of this frame.
    out += seat && seat->profile ? frameText(toJson(*seat->profile)) : std::string("null");
  });
  if (room.match.end) {
    // A finished game always names its result, "draw" for the drawn endings.
    out += R"(,"winner":")"sv;
    out += room.match.end->winner ? chess::colorName(*room.match.end->winner) : std::string_view("draw");
    out += R"(","reason":")"sv;
    out += match::reasonName(room.match.end->reason);
    out += '"';
  } else {
    out += R"(,"winner":null,"reason":null)"sv;
  }
  out += R"(,"rematchVotes":{"white":)"sv;
  // Index 0 is written as white and 1 as black, the same as in roomStoreText.
  out += room.rematchVotes[0] ? "true" : "false";
  out += R"(,"black":)"sv;
  out += room.rematchVotes[1] ? "true" : "false";
  out += R"(},"clocks":)"sv;
  auto clock = [&](Color side) {
    // A side with no clock value is written as null.
    const auto left = match::remaining(room.match.clocks, side, running == side, now);
    out += left ? std::to_string(*left) : std::string("null");
  };
  out += R"({"whiteMs":)"sv;
  clock(Color::White);
  out += R"(,"blackMs":)"sv;
  clock(Color::Black);
  out += R"(,"activeColor":)"sv;
  if (running) {
    out += '"';
    out += chess::colorName(*running);
    out += '"';
  } else {
    out += "null";
  }
  // Closes only the clocks object: the room object stays open for roomStateEnding.
  out += '}';
  return out;
}

// Adds yourColor and the room object's closing brace. A viewer without a colour is written as
// "spectator".
std::string_view roomStateEnding(std::optional<chess::Color> viewer) {
  if (!viewer) return R"(,"yourColor":"spectator"})";
  return *viewer == chess::Color::White ? R"(,"yourColor":"white"})" : R"(,"yourColor":"black"})";
}

Json roomStateJson(const online::Room& room, std::optional<chess::Color> viewer, match::Millis now) {
  // Joins the two halves and parses them with exceptions enabled, so text that is not valid JSON
  // would throw here.
  return Json::parse(roomStateOpening(room, now) + std::string(roomStateEnding(viewer)));
}

Json roomErrorJson(std::string_view message) { return Json{{"type", "error"}, {"message", message}}; }

// By hand around the seats and the match for the same reason as the state: it is written after
// every move.
std::string roomStoreText(const online::Room& room) {
  // Unlike the state frame, the move list is rebuilt here from the whole path on every call.
  std::string out;
  out.reserve(1024);
  out += R"({"code":)";
  appendString(out, room.code);
  out += R"(,"gameId":)";
  appendString(out, room.gameId);
  out += R"(,"initialSeconds":)";
  out += std::to_string(room.initialSeconds);
  out += R"(,"incrementSeconds":)";
  out += std::to_string(room.incrementSeconds);
  out += R"(,"seats":)";
  appendSides(out, [&](chess::Color side) {
    const auto& seat = room.seats[chess::index(side)];
    if (!seat) {
      out += "null";
      return;
    }
    out += R"({"sessionId":)";
    appendString(out, seat->sessionId);
    out += R"(,"clientId":)";
    appendString(out, seat->clientId);
    out += R"(,"name":)";
    appendString(out, seat->name);
    out += R"(,"profile":)";
    out += seat->profile ? frameText(toJson(*seat->profile)) : std::string("null");
    out += '}';
  });
  out += R"(,"movesUci":)";
  appendMoves(out, room.tree.getPathToCurrent(), &chess::GameNode::uci);
  // The match's own record (match_json), its clocks written here as they change on every move.
  const auto& clocks = room.match.clocks;
  // An absent clock value is written as null.
  auto millis = [&](const std::optional<match::Millis>& value) { out += value ? std::to_string(*value) : std::string("null"); };
  out += R"(,"match":{"clocks":{"whiteMs":)";
  millis(clocks.whiteMs);
  out += R"(,"blackMs":)";
  millis(clocks.blackMs);
  out += R"(,"syncedAt":)";
  out += std::to_string(clocks.syncedAt);
  out += R"(},"incrementSeconds":)";
  out += std::to_string(room.match.incrementSeconds);
  out += R"(,"end":)";
  // The match's end goes through match_json's writer, so its form follows that file.
  out += room.match.end ? frameText(toJson(*room.match.end)) : std::string("null");
  out += '}';
  out += R"(,"rematchVotes":{"white":)";
  out += room.rematchVotes[0] ? "true" : "false";
  out += R"(,"black":)";
  out += room.rematchVotes[1] ? "true" : "false";
  out += R"(},"lastChange":)";
  out += std::to_string(room.lastChange);
  out += '}';
  return out;
}

Json roomStoreJson(const online::Room& room) { return Json::parse(roomStoreText(room)); }

// Any missing member or wrong type in a `at` or `get` call throws Json::exception, which is caught
// below and returned as the library's text.
Result<online::Room, std::string> roomFromStoreJson(const Json& json) {
  if (!json.is_object()) return fail(std::string("room"));
  online::Room room;
  try {
    room.code = json.at("code").get<std::string>();
    room.gameId = json.at("gameId").get<std::string>();
    room.initialSeconds = json.at("initialSeconds").get<int>();
    room.incrementSeconds = json.at("incrementSeconds").get<int>();
    room.lastChange = json.at("lastChange").get<match::Millis>();
    const auto& votes = json.at("rematchVotes");
    room.rematchVotes = {votes.at("white").get<bool>(), votes.at("black").get<bool>()};
    const auto& seats = json.at("seats");
    for (chess::Color side : {chess::Color::White, chess::Color::Black}) {
      // Each seat is looked up under the side's colorName, which must match the "white" and
      // "black" keys that appendSides writes.
      auto seat = seatFromJson(seats.at(std::string(chess::colorName(side))));
      if (!seat) return fail(seat.error());
      room.seats[chess::index(side)] = std::move(*seat);
    }
    auto state = matchStateFromJson(json.at("match"));
    if (!state) return fail(state.error());
    // The match is restored before the moves are replayed onto the room.
    room.match = *state;
    auto replayed = online::replayMoves(room, json.at("movesUci").get<std::vector<std::string>>());
    // replayMoves gives an error text when a move fails; an empty result means all the moves were
    // applied.
    if (replayed) return fail(*replayed);
  } catch (const Json::exception& error) {
    return fail(std::string(error.what()));
  }
  return room;
}

// Compact output on one line, with invalid UTF-8 replaced instead of throwing, as every frame is
// written.
std::string frameText(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace pawnforge::records
