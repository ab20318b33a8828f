/*
 * Turns the core's chess records into JSON objects with the field names the page reads, and
 * derives a position's game status. Positions, nodes, PGN games and opening names each get one
 * converter; statusOf computes the flags that statusJson then writes.
 */
#include "records.h"

#include <string>

#include "json/records_json.h"

namespace pawnforge::wasm {

using namespace pawnforge::chess;

namespace {

// An absent text becomes an explicit null, so the key is always present for the page.
Json optionalText(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

// Each role is written as its name, keeping the order of the list.
Json rolesJson(const std::vector<Role>& roles) {
  Json list = Json::array();
  for (Role role : roles) list.push_back(std::string(roleName(role)));
  return list;
}

}  // namespace

Json destinationsJson(const Destinations& dests) {
  Json map = Json::object();
  for (const auto& [from, targets] : dests) map[from] = targets;
  return map;
}

Json materialBalanceJson(const MaterialBalance& balance) {
  return Json{{"capturedByWhite", rolesJson(balance.capturedByWhite)},
              {"capturedByBlack", rolesJson(balance.capturedByBlack)},
              {"netWhite", balance.netWhite}};
}

Json statusJson(const GameStatus& status) {
  return Json{{"turn", std::string(colorName(status.turn))},
              {"isCheck", status.isCheck},
              {"isCheckmate", status.isCheckmate},
              {"isStalemate", status.isStalemate},
              {"isInsufficientMaterial", status.isInsufficientMaterial},
              {"isGameOver", status.isGameOver}};
}

// Only check, whether a legal move exists, and material are consulted. With no legal move, check
// decides between mate and stalemate. For example, in check with no move gives isCheckmate true,
// isStalemate false and isGameOver true.
GameStatus statusOf(const Position& pos) {
  GameStatus status;
  status.turn = pos.turn();
  status.isCheck = pos.isCheck();
  const bool hasMove = pos.hasLegalMove();
  status.isCheckmate = status.isCheck && !hasMove;
  status.isStalemate = !status.isCheck && !hasMove;
  status.isInsufficientMaterial = pos.isInsufficientMaterial();
  // Insufficient material ends the game even while moves remain.
  status.isGameOver = status.isInsufficientMaterial || !hasMove;
  return status;
}

Json nodeJson(const GameNode& node) {
  return Json{{"id", node.id},
              {"parentId", optionalText(node.parentId)},
              {"ply", node.ply},
              {"san", optionalText(node.san)},
              {"uci", optionalText(node.uci)},
              {"fen", node.fen},
              {"isCapture", node.isCapture},
              {"isCheck", node.isCheck},
              {"isCastle", node.isCastle},
              {"children", node.children}};
}

// Every pointer is dereferenced, so the list must hold no null entries.
Json nodesJson(const std::vector<const GameNode*>& nodes) {
  Json list = Json::array();
  for (const GameNode* node : nodes) list.push_back(nodeJson(*node));
  return list;
}

Json openingJson(const OpeningName& opening) { return records::toJson(opening); }

Json pgnGameJson(const PgnGame& game) {
  // A repeated tag keeps its last value, as an object can hold only one.
  Json tags = Json::object();
  for (const auto& [name, value] : game.tags) tags[name] = value;
  return Json{{"tags", std::move(tags)}, {"moves", game.moves}};
}

}  // namespace pawnforge::wasm
