// GameTree as a JavaScript class. The JS object owns its tree: whoever holds it calls
// .delete() when the tree is replaced or dropped.
#include "game_tree_object.h"

namespace pawnforge::wasm {

// Registers the class when the module loads.
EMSCRIPTEN_BINDINGS(pawnforge_game_tree) {
  // The default constructor builds a tree from GameTree::create() with no FEN. `create` returns
  // either a GameTree or an {error} object, so callers must check for error first. The properties
  // have getters only and are read-only from JavaScript. goForward is registered twice with
  // different argument counts, and embind picks the overload by arity: goForward() follows child
  // 0, the main line, and goForward(i) follows child i.
  emscripten::class_<GameTreeObject>("GameTree")
      .constructor<>()
      .class_function("create", &GameTreeObject::create)
      .property("rootId", &GameTreeObject::rootId)
      .property("currentId", &GameTreeObject::currentId)
      .property("nextSeq", &GameTreeObject::nextSeq)
      .property("nodes", &GameTreeObject::nodes)
      .function("root", &GameTreeObject::root)
      .function("current", &GameTreeObject::current)
      .function("getNode", &GameTreeObject::getNode)
      .function("selectNode", &GameTreeObject::selectNode)
      .function("goToStart", &GameTreeObject::goToStart)
      .function("goBack", &GameTreeObject::goBack)
      .function("goForward", &GameTreeObject::goForwardMain)
      .function("goForward", &GameTreeObject::goForward)
      .function("goToEnd", &GameTreeObject::goToEnd)
      .function("setChildren", &GameTreeObject::setChildren)
      .function("getLegalDests", &GameTreeObject::getLegalDests)
      .function("getStatus", &GameTreeObject::getStatus)
      .function("getPathToCurrent", &GameTreeObject::getPathToCurrent)
      .function("getMainlineNodes", &GameTreeObject::getMainlineNodes)
      .function("playUci", &GameTreeObject::playUci)
      .function("playSan", &GameTreeObject::playSan)
      .function("loadPgnMoves", &GameTreeObject::loadPgnMoves)
      .function("toPgn", &GameTreeObject::toPgn)
      .function("identifyOpening", &GameTreeObject::identifyOpening);
}

}  // namespace pawnforge::wasm
