// The rooms of the server and who is in each: applies the client messages with the core's room
// logic, sends a "room_state" to everybody in the room after each change, runs each room's
// flag timer (a flag falls even when nobody sends anything), keeps every change in the store and
// removes finished and abandoned rooms after a while. All of it runs on the one thread that
// runs the rooms' context (the connections at /ws live there too): a move is read, judged, stored
// and written to the opponent without a lock or a hand-off between threads. Only `host` and
// `stop` are called from other threads.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/http.hpp>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "chess/random_source.h"
#include "json/room_json.h"
#include "online/room_game.h"
#include "server/cors.h"
#include "server/rooms/room_limits.h"
#include "server/rooms/room_peer.h"
#include "server/rooms/room_store.h"
#include "server/rooms/server_clock.h"

namespace pawnforge::server::rooms {

class RoomRegistry : public std::enable_shared_from_this<RoomRegistry> {
 public:
  // `context` is run by one thread, the rooms' own. `store` may be null (rooms in memory only).
  // The clock continues from the store's last moment.
  RoomRegistry(boost::asio::io_context& context, RoomLimits limits, std::unique_ptr<RoomStore> store);

  // Reloads the stored rooms, arms their flags and starts the housekeeping timer; called before
  // the rooms' thread runs.
  void start();
  // Records the clock's last moment and stops the timers; returns once done on the rooms' thread.
  void stop();

  // A connection upgraded on another thread moves to the rooms' thread (`socket`, already
  // released from the caller's context) and becomes a room session.
  void host(boost::asio::ip::tcp::socket::native_handle_type socket, boost::asio::ip::tcp protocol,
            boost::beast::http::request<boost::beast::http::string_body> request, CorsPolicy cors,
            std::string address);

  // One text frame from `peer`.
  void handle(const std::shared_ptr<RoomPeer>& peer, PeerPlace& place, std::string_view text);
  // `peer` went away; its seat stays reserved for its return.
  void leave(const RoomPeer* peer, PeerPlace& place);

  // Connections per address: false when `address` has no room left.
  bool admit(const std::string& address);
  void release(const std::string& address);

  const RoomLimits& limits() const { return limits_; }

 private:
  struct Member {
    std::weak_ptr<RoomPeer> peer;
    const RoomPeer* id = nullptr;
    std::string sessionId;
    std::string clientId;
  };
  struct Entry {
    explicit Entry(boost::asio::io_context& context) : flag(context) {}
    online::Room room;
    std::vector<Member> members;
    boost::asio::steady_timer flag;
    // The flag timer has a wait pending (it may fire before the current flag: it then re-arms).
    bool flagArmed = false;
    bool removed = false;
    // Moves kept in the store's log since the room's text was last written, and when the first
    // of them was played.
    int loggedMoves = 0;
    match::Millis firstLoggedAt = 0;
    // The state's move lists as last sent, so a move appends to them rather than rewriting them.
    records::RoomMovesText moves;
  };
  using EntryPtr = std::shared_ptr<Entry>;

  void send(const std::shared_ptr<RoomPeer>& peer, std::string text);
  void refuse(const std::shared_ptr<RoomPeer>& peer, std::string_view message);
  void create(const std::shared_ptr<RoomPeer>& peer, PeerPlace& place, const online::CreateRoom& request);
  void join(const std::shared_ptr<RoomPeer>& peer, PeerPlace& place, const online::JoinRoom& request);
  // A move, a resignation or a vote from the seat this connection holds in `roomCode`.
  template <class Step>
  void act(const std::shared_ptr<RoomPeer>& peer, PeerPlace& place, const std::string& sessionId,
           const std::string& roomCode, Step step);

  EntryPtr find(const std::string& code);
  // After a change: "room_state" to every member, the store, the flag timer.
  // `actor`: the connection whose message made the change, if any; `moved`: the change is the
  // move now last in the game.
  void changed(const EntryPtr& entry, const RoomPeer* actor = nullptr, bool moved = false);
  // The change in the store: a move of a running game as a row of the log, anything else (and
  // a room whose log has grown long or old) as the room's whole text.
  void keep(const EntryPtr& entry, bool moved);
  // Plays the logged moves that follow their room's stored text; returns the rooms that had any.
  std::vector<std::string> replayLog(std::vector<online::Room>& rooms);
  void armFlag(const EntryPtr& entry);
  void onFlag(const std::weak_ptr<Entry>& weak);
  void housekeeping();
  void scheduleHousekeeping();
  void removeRoom(const EntryPtr& entry, bool tellMembers);

  boost::asio::io_context& context_;
  const RoomLimits limits_;
  std::unique_ptr<RoomStore> store_;
  ServerClock clock_;
  UniformSource random_;

  std::unordered_map<std::string, EntryPtr> rooms_;
  // The rooms whose moves wait in the store's log, in the order of their first logged move, so
  // the housekeeping finds the logs grown old without walking every room.
  std::deque<std::pair<match::Millis, std::weak_ptr<Entry>>> loggedRooms_;
  std::map<std::string, std::size_t> connections_;

  boost::asio::steady_timer housekeepingTimer_;
  bool stopped_ = false;
  int housekeepingRounds_ = 0;  // touched by the housekeeping timer only
};

}  // namespace pawnforge::server::rooms
