// The GameTree class handed to JavaScript; other bindings (the match steps) take it as an
// argument and work on the tree it owns.
#pragma once

#include <emscripten/bind.h>

#include <string>
#include <utility>
#include <vector>

#include "chess/game_tree.h"
#include "chess/openings.h"
#include "js_value.h"
#include "records.h"

namespace pawnforge::wasm {

using chess::GameNode;
using chess::GameTree;

inline emscripten::val nodeOrNull(const GameNode* node) { return node ? toJs(nodeJson(*node)) : nullValue(); }

class GameTreeObject {
  using val = emscripten::val;

 public:
  explicit GameTreeObject(GameTree tree) : tree_(std::move(tree)) {}
  GameTreeObject() : tree_(std::move(GameTree::create().value())) {}

  // A tree on `fen`, or {error: "FEN invalide : …" / "Position illégale : …"}.
  static val create(const std::string& fen) {
    auto tree = GameTree::create(fen);
    if (!tree) return errorValue(tree.error());
    return val(GameTreeObject(std::move(tree).value()));
  }

  std::string rootId() const { return "root"; }
  std::string currentId() const { return tree_.currentId(); }
  int nextSeq() const { return tree_.nextSeq(); }
  val nodes() const {
    Json map = Json::object();
    for (const auto& [id, node] : tree_.nodes()) map[id] = nodeJson(node);
    return toJs(map);
  }

  val root() const { return toJs(nodeJson(tree_.root())); }
  val current() const { return toJs(nodeJson(tree_.current())); }
  val getNode(const std::string& id) const { return nodeOrNull(tree_.getNode(id)); }

  bool selectNode(const std::string& id) { return tree_.selectNode(id); }
  val goToStart() { return toJs(nodeJson(tree_.goToStart())); }
  val goBack() { return toJs(nodeJson(tree_.goBack())); }
  // Without an index: the main continuation.
  val goForwardMain() { return goForward(0); }
  val goForward(int childIndex) { return toJs(nodeJson(tree_.goForward(childIndex))); }
  val goToEnd() { return toJs(nodeJson(tree_.goToEnd())); }
  // Replaces a node's continuation (the bot match empties it on takeback); false when refused.
  bool setChildren(const std::string& id, const val& children) {
    std::vector<std::string> ids;
    if (!stringsFromJs(children, ids)) return false;
    return tree_.setChildren(id, std::move(ids));
  }

  val getLegalDests() const { return toJs(destinationsJson(tree_.getLegalDests())); }
  val getStatus() const { return toJs(statusJson(tree_.getStatus())); }
  val getPathToCurrent() const { return toJs(nodesJson(tree_.getPathToCurrent())); }
  val getMainlineNodes() const { return toJs(nodesJson(tree_.getMainlineNodes())); }

  val playUci(const std::string& uci) { return nodeOrNull(tree_.playUci(uci)); }
  val playSan(const std::string& san) { return nodeOrNull(tree_.playSan(san)); }
  // The number of moves played, or {error} when the FEN tag names an illegal position.
  val loadPgnMoves(const std::string& pgn) {
    auto played = tree_.loadPgnMoves(pgn);
    return played ? val(*played) : errorValue(played.error());
  }
  std::string toPgn() const { return tree_.toPgn(); }
  // The opening of the moves from the root to the cursor; null from a set-up position.
  val identifyOpening() const {
    std::vector<std::string> moves;
    for (const GameNode* node : tree_.getPathToCurrent()) {
      if (node->san) moves.push_back(*node->san);
    }
    auto opening = chess::identifyOpeningFromRoot(tree_.root().fen, moves);
    return opening ? toJs(openingJson(*opening)) : nullValue();
  }

 GameTree& tree() { return tree_; }
  const GameTree& tree() const { return tree_; }

 private:
  GameTree tree_;
};

}  // namespace pawnforge::wasm
