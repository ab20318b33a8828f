#include "server/rooms/room_registry.h"

#include <unistd.h>

#include <boost/asio/post.hpp>
#include <future>
#include <iostream>
#include <random>

#include "json/room_json.h"
#include "online/room_code.h"
#include "server/rooms/room_session.h"

namespace pawnforge::server::rooms {

namespace asio = boost::asio;
using chess::Color;
using records::frameText;
using records::Json;

namespace {

// How often the housekeeping runs; it also records the clock's moment for the next run.
constexpr std::chrono::seconds kHousekeeping{1};
// How often, in housekeeping rounds, finished and abandoned rooms are looked for.
constexpr int kSweepEvery = 30;
// The shortest wait a flag timer is set for ahead of the running side's own flag.
constexpr match::Millis kEarliestFlagWait = 1000;
// A room's text is written again after this many moves in the log, or once the first of them is
// this old (well within the log's life in the store), so a restart replays only a few moves.
constexpr int kLoggedMovesPerRoom = 24;
constexpr match::Millis kLoggedMovesAge = 20'000;
static_assert(std::chrono::milliseconds(kLoggedMovesAge) * 2 < kMoveLogLife);

UniformSource platformRandom() {
  auto engine = std::make_shared<std::mt19937_64>(std::random_device{}());
  return [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
}

std::optional<Color> viewerOf(const online::Room& room, const std::string& sessionId, const std::string& clientId) {
  return online::seatOf(room, sessionId, clientId);
}

}  // namespace

RoomRegistry::RoomRegistry(asio::io_context& context, RoomLimits limits, std::unique_ptr<RoomStore> store)
    : context_(context),
      limits_(std::move(limits)),
      store_(std::move(store)),
      clock_(store_ ? store_->lastClock() : 0),
      random_(platformRandom()),
      housekeepingTimer_(context) {}

void RoomRegistry::start() {
  if (store_) {
    std::size_t loaded = 0;
    std::vector<online::Room> rooms;
    match::Millis latest = clock_.now();
    for (const auto& text : store_->loadRooms()) {
      auto json = Json::parse(text, nullptr, false);
      auto room = records::roomFromStoreJson(json);
      if (!room) {
        std::cerr << "pawnforge-server : salle illisible dans le stockage : " << room.error() << '\n';
        continue;
      }
      rooms.push_back(std::move(*room));
    }
    const auto logged = replayLog(rooms);
    for (const auto& room : rooms) latest = std::max(latest, room.lastChange);
    // A change may be newer than the clock's last recorded moment (recorded once a second): the
    // clock goes on from the newest, so nobody is charged for the time the server was away.
    clock_ = ServerClock(latest);
    for (auto& room : rooms) {
      auto entry = std::make_shared<Entry>(context_);
      entry->room = std::move(room);
      rooms_[entry->room.code] = entry;
      armFlag(entry);
      ++loaded;
    }
    // Written whole again, the rooms no longer need their moves in the log, which the store
    // then lets go.
    for (const auto& code : logged) {
      if (auto entry = find(code)) store_->saveRoom(code, records::roomStoreText(entry->room));
    }
    if (loaded > 0) std::cerr << "pawnforge-server : " << loaded << " salle(s) reprise(s)\n";
  }
  scheduleHousekeeping();
}

std::vector<std::string> RoomRegistry::replayLog(std::vector<online::Room>& rooms) {
  std::unordered_map<std::string, online::Room*> byCode;
  for (auto& room : rooms) byCode[room.code] = &room;
  std::vector<std::string> touched;
  std::unordered_map<std::string, bool> broken;
  for (const auto& move : store_->loadMoves()) {
    auto found = byCode.find(move.code);
    if (found == byCode.end()) continue;  // a room removed since
    auto [isBroken, first] = broken.try_emplace(move.code, false);
    if (first) touched.push_back(move.code);
    auto& room = *found->second;
    // Older than the room's text, or of a game before a rematch: already in the text.
    if (isBroken->second || move.gameId != room.gameId || move.ply != room.tree.current().ply + 1) continue;
    if (auto error = online::playRoomMove(room, room.tree.turn(), move.uci, move.at)) {
      std::cerr << "pawnforge-server : coup " << move.uci << " illisible dans le journal de la salle " << move.code
                << " : " << *error << '\n';
      isBroken->second = true;
    }
  }
  return touched;
}

void RoomRegistry::stop() {
  std::promise<void> done;
  asio::post(context_, [&] {
    stopped_ = true;
    for (auto& [code, entry] : rooms_) entry->flag.cancel();
    housekeepingTimer_.cancel();
    if (store_) store_->saveClock(clock_.now());
    done.set_value();
  });
  done.get_future().wait();
}

void RoomRegistry::host(asio::ip::tcp::socket::native_handle_type socket, asio::ip::tcp protocol,
                        boost::beast::http::request<boost::beast::http::string_body> request, CorsPolicy cors,
                        std::string address) {
  asio::post(context_, [self = shared_from_this(), socket, protocol, request = std::move(request),
                        cors = std::move(cors), address = std::move(address)]() mutable {
    RoomStream::socket_type adopted(self->context_.get_executor());
    boost::system::error_code error;
    adopted.assign(protocol, socket, error);
    if (error) {
      ::close(socket);  // not adopted: nobody else owns it now
      return;
    }
    std::make_shared<RoomSession>(RoomStream(std::move(adopted)), self, std::move(address))
        ->run(std::move(request), cors);
  });
}

bool RoomRegistry::admit(const std::string& address) {
  auto& count = connections_[address];
  if (count >= limits_.connectionsPerAddress) return false;
  ++count;
  return true;
}

void RoomRegistry::release(const std::string& address) {
  auto found = connections_.find(address);
  if (found == connections_.end()) return;
  if (--found->second == 0) connections_.erase(found);
}

void RoomRegistry::send(const std::shared_ptr<RoomPeer>& peer, std::string text) {
  peer->deliver(Frame{std::make_shared<const std::string>(std::move(text)), {}});
}

void RoomRegistry::refuse(const std::shared_ptr<RoomPeer>& peer, std::string_view message) {
  send(peer, frameText(records::roomErrorJson(message)));
}

void RoomRegistry::handle(const std::shared_ptr<RoomPeer>& peer, PeerPlace& place, std::string_view text) {
  auto message = records::readClientMessage(text);
  if (!message) return refuse(peer, message.error());
  std::visit(
      [&](const auto& value) {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, online::Ping>) {
          send(peer, frameText(Json{{"type", "pong"}, {"ts", value.ts}}));
        } else if constexpr (std::is_same_v<T, online::CreateRoom>) {
          create(peer, place, value);
        } else if constexpr (std::is_same_v<T, online::JoinRoom>) {
          join(peer, place, value);
        } else if constexpr (std::is_same_v<T, online::MakeMove>) {
          act(peer, place, value.sessionId, value.roomCode, [&](online::Room& room, Color seat, match::Millis now) {
            return online::playRoomMove(room, seat, value.uci, now);
          });
        } else if constexpr (std::is_same_v<T, online::Resign>) {
          act(peer, place, value.sessionId, value.roomCode,
              [&](online::Room& room, Color seat, match::Millis now) { return online::resignRoom(room, seat, now); });
        } else if constexpr (std::is_same_v<T, online::Rematch>) {
          act(peer, place, value.sessionId, value.roomCode, [&](online::Room& room, Color seat, match::Millis now) {
            return online::voteRematch(room, seat, online::makeGameId(random_), now);
          });
        }
      },
      *message);
}

RoomRegistry::EntryPtr RoomRegistry::find(const std::string& code) {
  auto found = rooms_.find(code);
  return found == rooms_.end() ? nullptr : found->second;
}

void RoomRegistry::leave(const RoomPeer* peer, PeerPlace& place) {
  if (place.roomCode.empty()) return;
  if (auto entry = find(place.roomCode)) {
    std::erase_if(entry->members, [&](const Member& member) { return member.id == peer; });
  }
  place.roomCode.clear();
}

void RoomRegistry::create(const std::shared_ptr<RoomPeer>& peer, PeerPlace& place, const online::CreateRoom& request) {
  // A connection sits in one room: the one it leaves keeps its seat for a return.
  leave(peer.get(), place);
  if (rooms_.size() >= limits_.maxRooms) {
    refuse(peer, "Le serveur a trop de salles ouvertes : réessaie dans quelques minutes.");
    return;
  }
  auto gameId = online::makeGameId(random_);
  const double coin = random_();
  auto code = online::makeRoomCode(random_);
  while (rooms_.contains(code)) code = online::makeRoomCode(random_);
  auto entry = std::make_shared<Entry>(context_);
  entry->room = online::openRoom(code, std::move(gameId), request, coin, clock_.now());
  rooms_[code] = entry;
  place = PeerPlace{code, request.who.sessionId, request.who.clientId};
  entry->members.push_back(Member{peer, peer.get(), request.who.sessionId, request.who.clientId});
  changed(entry, peer.get());
}

void RoomRegistry::join(const std::shared_ptr<RoomPeer>& peer, PeerPlace& place, const online::JoinRoom& request) {
  auto entry = find(request.roomCode);
  if (!entry) {
    // Nothing to come back to: the client gives the room up on this close.
    refuse(peer, "Salle introuvable : " + request.roomCode + ". Vérifie le code.");
    peer->closeWith(kCloseRoomRefused, "salle introuvable");
    return;
  }
  leave(peer.get(), place);
  if (entry->removed) {
    refuse(peer, "Salle introuvable : " + request.roomCode + ". Vérifie le code.");
    peer->closeWith(kCloseRoomRefused, "salle introuvable");
    return;
  }
  const auto now = clock_.now();
  online::judgeRoomClock(entry->room, now);
  const auto seat = online::takeSeat(entry->room, request.who, now);
  if (!seat) {
    const auto spectators = std::count_if(entry->members.begin(), entry->members.end(), [&](const Member& member) {
      return !viewerOf(entry->room, member.sessionId, member.clientId);
    });
    if (static_cast<std::size_t>(spectators) >= limits_.spectatorsPerRoom) {
      refuse(peer, "Cette salle est complète : trop de spectateurs pour l'instant.");
      return;
    }
  } else {
    // The seat comes back to this connection: an older one holding it is let go for good.
    std::erase_if(entry->members, [&](const Member& member) {
      if (member.sessionId != request.who.sessionId || member.clientId != request.who.clientId) return false;
      if (auto old = member.peer.lock()) old->closeWith(kCloseRoomRefused, "place reprise par une autre connexion");
      return true;
    });
  }
  place = PeerPlace{request.roomCode, request.who.sessionId, request.who.clientId};
  entry->members.push_back(Member{peer, peer.get(), request.who.sessionId, request.who.clientId});
  changed(entry, peer.get());
}

template <class Step>
void RoomRegistry::act(const std::shared_ptr<RoomPeer>& peer, PeerPlace& place, const std::string& sessionId,
                       const std::string& roomCode, Step step) {
  if (place.roomCode.empty() || place.roomCode != roomCode) {
    return refuse(peer, "Tu n'es pas dans cette salle : rejoins-la d'abord.");
  }
  // The identifiers are the ones this connection entered with, never another's.
  if (sessionId != place.sessionId) return refuse(peer, "Session inconnue dans cette salle.");
  auto entry = find(roomCode);
  if (!entry) {
    refuse(peer, "Cette salle n'existe plus.");
    peer->closeWith(kCloseRoomRefused, "salle fermée");
    return;
  }
  if (entry->removed) {
    refuse(peer, "Cette salle n'existe plus.");
    peer->closeWith(kCloseRoomRefused, "salle fermée");
    return;
  }
  const auto seat = viewerOf(entry->room, place.sessionId, place.clientId);
  const bool holdsSeat = seat && std::any_of(entry->members.begin(), entry->members.end(),
                                             [&](const Member& member) { return member.id == peer.get(); });
  if (!holdsSeat) return refuse(peer, "Tu regardes cette partie : seuls les joueurs peuvent agir.");
  const auto ply = entry->room.tree.current().ply;
  if (auto error = step(entry->room, *seat, clock_.now())) return refuse(peer, *error);
  changed(entry, peer.get(), entry->room.tree.current().ply == ply + 1);
}

void RoomRegistry::changed(const EntryPtr& entry, const RoomPeer* actor, bool moved) {
  auto& room = entry->room;
  std::erase_if(entry->members, [](const Member& member) { return member.peer.expired(); });
  // The state is written once for everybody; only each recipient's seat at its end differs.
  records::followRoomMoves(entry->moves, room);
  const auto opening = std::make_shared<const std::string>(records::roomStateOpening(room, clock_.now(), entry->moves));
  auto frameFor = [&](const Member& member) {
    return Frame{opening, records::roomStateEnding(viewerOf(room, member.sessionId, member.clientId))};
  };
  // The opponent first (its socket write starts at once): the mover's own copy only confirms
  // what its board already shows, so it waits for the moves other rooms have sent meanwhile.
  for (const auto& member : entry->members) {
    if (member.id == actor) continue;
    if (auto peer = member.peer.lock()) peer->deliver(frameFor(member));
  }
  for (const auto& member : entry->members) {
    if (!actor || member.id != actor) continue;
    if (auto peer = member.peer.lock()) peer->deliver(frameFor(member), Send::AfterWaiting);
  }
  keep(entry, moved);
  armFlag(entry);
}

void RoomRegistry::keep(const EntryPtr& entry, bool moved) {
  if (!store_) return;
  const auto& room = entry->room;
  const auto& last = room.tree.current();
  if (moved && !room.match.end && last.uci && entry->loggedMoves < kLoggedMovesPerRoom) {
    if (entry->loggedMoves++ == 0) {
      entry->firstLoggedAt = room.lastChange;
      loggedRooms_.emplace_back(room.lastChange, entry);
    }
    store_->logMove(LoggedMove{room.code, room.gameId, last.ply, *last.uci, room.lastChange});
    return;
  }
  entry->loggedMoves = 0;
  store_->saveRoom(room.code, records::roomStoreText(room));
}

void RoomRegistry::armFlag(const EntryPtr& entry) {
  const auto left = online::untilRoomFlag(entry->room, clock_.now());
  if (!left) {
    if (entry->flagArmed) entry->flag.cancel();
    entry->flagArmed = false;
    return;
  }
  // A millisecond past the flag, so the judge sees it fallen.
  const auto at = std::chrono::steady_clock::now() + std::chrono::milliseconds(*left + 1);
  // A wait due no later is kept: cancelling and re-queueing the timer would cost every move a
  // trip through the timer queue. A new wait is set for the first moment either flag could fall,
  // which the next moves then keep (but a second away at least, so that a waiting side short of
  // time does not make it spin); waking early only re-arms (onFlag).
  if (entry->flagArmed && entry->flag.expiry() <= at) return;
  const auto earliest = std::max(online::untilEarliestFlag(entry->room, clock_.now()).value_or(*left), kEarliestFlagWait);
  entry->flag.expires_at(std::min(at, std::chrono::steady_clock::now() + std::chrono::milliseconds(earliest + 1)));
  entry->flagArmed = true;
  entry->flag.async_wait([self = shared_from_this(), weak = std::weak_ptr<Entry>(entry)](boost::system::error_code error) {
    if (error == asio::error::operation_aborted) return;
    self->onFlag(weak);
  });
}

void RoomRegistry::onFlag(const std::weak_ptr<Entry>& weak) {
  auto entry = weak.lock();
  if (!entry || entry->removed) return;
  // Fired, or overtaken by a wait armed since: either way the next armFlag sets a fresh one.
  entry->flagArmed = false;
  if (online::judgeRoomClock(entry->room, clock_.now())) return changed(entry);
  armFlag(entry);  // woken early (or re-armed meanwhile): wait for the rest
}

void RoomRegistry::scheduleHousekeeping() {
  housekeepingTimer_.expires_after(kHousekeeping);
  housekeepingTimer_.async_wait([self = shared_from_this()](boost::system::error_code error) {
    if (error == asio::error::operation_aborted) return;
    self->housekeeping();
  });
}

void RoomRegistry::housekeeping() {
  if (stopped_) return;
  const auto now = clock_.now();
  if (store_) {
    store_->saveClock(now);
    while (!loggedRooms_.empty() && now - loggedRooms_.front().first >= kLoggedMovesAge) {
      const auto [since, weak] = std::move(loggedRooms_.front());
      loggedRooms_.pop_front();
      // Written whole since then (a later log has its own place further on), or gone.
      auto entry = weak.lock();
      if (entry && !entry->removed && entry->loggedMoves > 0 && entry->firstLoggedAt == since) keep(entry, false);
    }
  }
  if (++housekeepingRounds_ % kSweepEvery == 0) {
    std::vector<EntryPtr> entries;
    for (auto& [code, entry] : rooms_) entries.push_back(entry);
    for (auto& entry : entries) {
      const auto quiet = std::chrono::milliseconds(now - entry->room.lastChange);
      const bool finished = entry->room.match.end.has_value();
      const bool nobody = std::none_of(entry->members.begin(), entry->members.end(),
                                       [](const Member& member) { return !member.peer.expired(); });
      if ((finished && quiet >= limits_.finishedRoomLife) || (nobody && quiet >= limits_.idleRoomLife)) {
        removeRoom(entry, true);
      }
    }
  }
  scheduleHousekeeping();
}

void RoomRegistry::removeRoom(const EntryPtr& entry, bool tellMembers) {
  entry->removed = true;
  entry->flag.cancel();
  if (tellMembers) {
    for (const auto& member : entry->members) {
      if (auto peer = member.peer.lock()) peer->closeWith(kCloseRoomRefused, "salle fermée");
    }
  }
  entry->members.clear();
  if (store_) store_->removeRoom(entry->room.code);
  rooms_.erase(entry->room.code);
}

}  // namespace pawnforge::server::rooms
