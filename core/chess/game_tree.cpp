/*
 * Keeps one game as a tree of nodes stored by id in a map, with a cursor (currentId_) that
 * navigation moves and that each new move is attached under. playUci is where nodes are created.
 * It checks the move against the cursor's position and either reuses a child playing the same move
 * or adds a node 'n{k}' holding SAN, FEN, position key and halfmove clock, then moves the cursor
 * there. playSan and loadPgnMoves both go through it. byNumber_ holds pointers into nodes_, is
 * rebuilt on every copy, and is tried by getNode before the map. The Position entered by the last
 * move is cached with its FEN, so the next query at that node skips reparsing. toPgn writes the
 * tree, variations included, back out as PGN movetext.
 */
#include "chess/game_tree.h"

#include <algorithm>
#include <unordered_set>

#include "chess/fen.h"
#include "chess/notation.h"
#include "chess/pgn.h"

namespace pawnforge::chess {

namespace {

constexpr std::string_view kRootId = "root";

// The number in a node's id: 0 for the root, k for "n{k}"; nothing for any other text.
std::optional<std::size_t> idNumber(std::string_view id) {
  if (id == kRootId) return 0;
  // At most 10 characters, so at most 9 digits, keeps the number below 10^9 and the accumulation
  // cannot overflow.
  if (id.size() < 2 || id.size() > 10 || id.front() != 'n') return std::nullopt;
  std::size_t number = 0;
  for (char c : id.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + static_cast<std::size_t>(c - '0');
  }
  return number;
}

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n\f\v";
  const auto first = text.find_first_not_of(kBlanks);
  // Input that is all blanks gives an empty view.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

// Escapes quotes and backslashes so the FEN can sit inside a quoted PGN tag value.
std::string escapedTagValue(std::string_view value) {
  std::string out;
  for (char c : value) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// Plies already played before the root position: 0 for White to move at move 1.
int pliesBeforeRoot(std::string_view rootFen) {
  auto setup = readFen(rootFen);
  // An unreadable FEN is numbered like the standard start, from White's move 1.
  if (!setup) return 0;
  const int fullmoves = std::max(1, setup->fullmoves);
  // For example, fullmove 12 with Black to move gives 2*11+1 = 23 plies already played.
  return 2 * (fullmoves - 1) + (setup->turn == Color::Black ? 1 : 0);
}

}  // namespace

Result<GameTree, std::string> GameTree::create(std::string_view fen) {
  auto pos = positionFromFen(fen);
  if (!pos) return fail(pos.error());
  GameTree tree;
  GameNode root;
  root.id = std::string(kRootId);
  root.fen = std::string(fen);
  root.key = positionKey(*pos);
  root.halfmoves = pos->halfmoves();
  auto [it, inserted] = tree.nodes_.emplace(root.id, std::move(root));
  tree.indexNode(it->second);
  return tree;
}

GameTree::GameTree(const GameTree& other)
    : nodes_(other.nodes_),
      currentId_(other.currentId_),
      nextSeq_(other.nextSeq_),
      played_(other.played_),
      playedFen_(other.playedFen_) {
  // The copied map holds new node objects, so byNumber_ must be rebuilt to point into this tree's
  // nodes_, not the source's.
  indexNodes();
}

GameTree& GameTree::operator=(const GameTree& other) {
  if (this == &other) return *this;
  nodes_ = other.nodes_;
  currentId_ = other.currentId_;
  nextSeq_ = other.nextSeq_;
  played_ = other.played_;
  playedFen_ = other.playedFen_;
  indexNodes();
  return *this;
}

void GameTree::indexNodes() {
  byNumber_.clear();
  for (auto& [id, node] : nodes_) indexNode(node);
}

void GameTree::indexNode(GameNode& node) {
  const auto number = idNumber(node.id);
  if (!number) return;  // not a number: found through the map
  // Grows the vector to reach the number, filling gaps with null: indexing 'n5' into an empty
  // vector makes 6 slots.
  if (*number >= byNumber_.size()) byNumber_.resize(*number + 1, nullptr);
  byNumber_[*number] = &node;
}

// Shares getNode's lookup, and the result is dereferenced unchecked, so the id must exist.
GameNode& GameTree::node(std::string_view id) { return const_cast<GameNode&>(*getNode(id)); }

const GameNode& GameTree::root() const { return *getNode(kRootId); }

const GameNode& GameTree::current() const { return *getNode(currentId_); }

const GameNode* GameTree::getNode(std::string_view id) const {
  if (const auto number = idNumber(id); number && *number < byNumber_.size()) {
    const GameNode* found = byNumber_[*number];
    if (found && found->id == id) return found;  // "n07" is no other name for "n7"
  }
  // Ids that are not numbers, or whose slot holds a different node, fall back to the map.
  auto it = nodes_.find(id);
  return it == nodes_.end() ? nullptr : &it->second;
}

bool GameTree::selectNode(std::string_view id) {
  if (!getNode(id)) return false;
  currentId_ = std::string(id);
  return true;
}

const GameNode& GameTree::goToStart() {
  currentId_ = std::string(kRootId);
  return current();
}

const GameNode& GameTree::goBack() {
  // The root has no parentId, so going back from it stays at the root.
  if (const auto& parent = current().parentId) currentId_ = *parent;
  return current();
}

const GameNode& GameTree::goForward(int childIndex) {
  const auto& children = current().children;
  // An index out of range leaves the cursor where it is.
  if (childIndex >= 0 && static_cast<std::size_t>(childIndex) < children.size()) {
    currentId_ = children[childIndex];
  }
  return current();
}

const GameNode& GameTree::goToEnd() {
  while (!current().children.empty()) currentId_ = current().children.front();
  return current();
}

bool GameTree::setChildren(std::string_view id, std::vector<std::string> children) {
  auto it = nodes_.find(id);
  if (it == nodes_.end()) return false;
  const auto& existing = it->second.children;
  std::unordered_set<std::string_view> seen;
  for (const auto& child : children) {
    // Each new child must already be a child of this node and may appear only once. An empty list
    // is accepted and drops the whole continuation; the dropped nodes stay in nodes_.
    if (std::find(existing.begin(), existing.end(), child) == existing.end()) return false;
    if (!seen.insert(child).second) return false;
  }
  it->second.children = std::move(children);
  return true;
}

Result<Position, std::string> GameTree::currentPosition() const {
  const auto& fen = current().fen;
  // The cache is used only when the cursor's FEN equals the FEN written for the cached position.
  if (played_ && fen == playedFen_) return *played_;
  return positionFromFen(fen);
}

Destinations GameTree::getLegalDests() const {
  auto pos = currentPosition();
  if (!pos) return {};
  return legalDestinations(*pos);
}

GameStatus GameTree::getStatus() const {
  GameStatus status;
  auto pos = currentPosition();
  if (!pos) return status;
  const bool check = pos->isCheck();
  const bool canMove = pos->hasLegalMove();
  status.turn = pos->turn();
  status.isCheck = check;
  status.isCheckmate = check && !canMove;
  status.isStalemate = !check && !canMove;
  status.isInsufficientMaterial = pos->isInsufficientMaterial();
  // Game over covers mate, stalemate and insufficient material; repetitions and the halfmove clock
  // are not considered here.
  status.isGameOver = status.isInsufficientMaterial || !canMove;
  return status;
}

Color GameTree::turn() const {
  // Every node's FEN is written by writeFen: the side to move follows the first space.
  const auto& fen = current().fen;
  const auto space = fen.find(' ');
  // Only a 'b' right after the first space means Black; anything else, including a FEN without a
  // space, gives White.
  return space != std::string::npos && space + 1 < fen.size() && fen[space + 1] == 'b' ? Color::Black : Color::White;
}

std::vector<const GameNode*> GameTree::getPathToCurrent() const {
  std::vector<const GameNode*> path;
  const GameNode* here = &current();
  path.reserve(static_cast<std::size_t>(std::max(0, here->ply)));  // a node's ply is its depth
  // The loop stops at the root, which has no parent, so the path starts at the first move and is
  // empty at the root.
  for (const GameNode* n = here; n->parentId; n = getNode(*n->parentId)) path.push_back(n);
  std::reverse(path.begin(), path.end());
  return path;
}

std::vector<const GameNode*> GameTree::getMainlineNodes() const {
  std::vector<const GameNode*> line;
  // The root itself is left out; the list holds only the main-line moves.
  for (const GameNode* n = &root(); !n->children.empty();) {
    n = getNode(n->children.front());
    line.push_back(n);
  }
  return line;
}

int GameTree::repetitionCount() const {
  const GameNode& here = current();
  int count = 1;
  const GameNode* n = &here;
  // Walking back while the halfmove clock counts down: a reset marks an irreversible move.
  while (n->halfmoves > 0 && n->parentId) {
    n = getNode(*n->parentId);
    // The node where the clock is 0 is also compared, because the loop stops only after reaching
    // it. With clocks 2, 1, 0 going back from the cursor, two earlier positions are compared.
    if (n->key == here.key) ++count;
  }
  return count;
}

const GameNode* GameTree::playUci(std::string_view uci) {
  const auto move = readUciMove(uci);
  if (!move) return nullptr;
  auto pos = currentPosition();
  if (!pos || !pos->isLegal(*move)) return nullptr;
  const auto canonical = pos->normalize(*move);
  if (!canonical) return nullptr;
  // The child stores the move text as given, not its normalized form.
  const std::string text = writeUciMove(*move);

  // One child per move: e1g1 and e1h1 castle alike, so they meet in the same child.
  for (const auto& childId : current().children) {
    const GameNode& child = *getNode(childId);
    if (!child.uci) continue;
    const auto childMove = readUciMove(*child.uci);
    // A child matches by exact text or by normalized move, so entering a known move again only
    // moves the cursor.
    if (*child.uci == text || (childMove && pos->normalize(*childMove) == canonical)) {
      currentId_ = childId;
      return &child;
    }
  }

  GameNode created;
  created.id = "n";  // appended rather than "n" + …, which trips a GCC 12 false -Wrestrict warning
  // nextSeq_ only grows, so ids are not reused, even for children dropped by setChildren.
  created.id += std::to_string(nextSeq_++);
  created.parentId = currentId_;
  created.ply = current().ply + 1;
  // SAN is written from the position before the move, and the capture and castle flags are read
  // off that SAN.
  created.san = writeSan(*pos, *move);
  created.uci = text;
  created.isCapture = created.san->find('x') != std::string::npos;
  created.isCastle = created.san->starts_with("O-O");
  pos->play(*move);
  created.isCheck = pos->isCheck();
  created.fen = writeFen(*pos);
  created.key = positionKey(*pos);
  created.halfmoves = pos->halfmoves();

  // The FEN stored with the cached position is what currentPosition compares against.
  playedFen_ = created.fen;
  played_ = std::move(*pos);
  const std::string id = created.id;
  // The id is copied before created is moved into the map. The parent gets the child before the
  // cursor moves to it.
  node(currentId_).children.push_back(id);
  auto [it, inserted] = nodes_.emplace(id, std::move(created));
  indexNode(it->second);
  currentId_ = id;
  return &it->second;
}

const GameNode* GameTree::playSan(std::string_view san) {
  auto pos = currentPosition();
  if (!pos) return nullptr;
  const std::string_view text = trimmed(san);
  // The text without trailing ! and ? marks is tried first, then the text as given.
  auto move = readSan(*pos, withoutSuffixAnnotations(text));
  if (!move) move = readSan(*pos, text);
  if (!move || !pos->isLegal(*move)) return nullptr;
  // Going through playUci gives SAN moves the same child reuse and caching.
  return playUci(writeUciMove(*move));
}

Result<int, std::string> GameTree::loadPgnMoves(std::string_view pgn) {
  // Only the first game is read.
  const auto games = readPgnGames(pgn, 1);
  if (games.empty()) return 0;
  const PgnGame& game = games.front();

  const std::string* fen = game.tag("FEN");
  // The FEN tag applies only when the root has no children and readFen accepts it; otherwise the
  // moves are played from wherever the cursor stands.
  if (fen && root().children.empty() && readFen(*fen)) {
    // Checked before it replaces the root: a tree never holds an illegal position.
    auto pos = positionFromFen(*fen);
    if (!pos) return fail(pos.error());
    GameNode& start = node(kRootId);
    start.fen = *fen;
    start.key = positionKey(*pos);
    start.halfmoves = pos->halfmoves();
    currentId_ = std::string(kRootId);
  }

  int played = 0;
  for (const auto& move : game.moves) {
    // Playing stops at the first move that fails, and the count so far is returned.
    if (!playSan(move)) break;
    ++played;
  }
  return played;
}

std::string GameTree::toPgn() const {
  const GameNode& start = root();
  // A set-up position keeps its header even before the first move, so saving it loses nothing.
  std::string out;
  if (start.fen != kStartingFenView) {
    out += "[SetUp \"1\"]\n[FEN \"" + escapedTagValue(start.fen) + "\"]\n\n";
  }
  // A tree without moves writes only the result marker.
  if (start.children.empty()) return out + "*";

  const int offset = pliesBeforeRoot(start.fen);
  auto appendMove = [&](const GameNode& n, bool forceNumber) {
    const int ply = offset + n.ply;  // 1 = White's first move of the game
    // Ply 1 gives '1.', ply 2 gives '1...' only when forced, and ply 3 gives '2.'. From a root
    // with Black to move at move 12 (offset 23), the first node is ply 24 and is written as
    // '12...'.
    const int number = (ply + 1) / 2;
    if (ply % 2 == 1) {
      out += std::to_string(number) + ". ";
    } else if (forceNumber) {
      out += std::to_string(number) + "... ";
    }
    out += n.san.value_or("");
  };

  // An explicit stack instead of recursion: the main line loops, and a variation nested
  // 100 000 deep costs heap, not call stack.
  enum class Kind { Continuation, Move, Text };
  struct Work {
    Kind kind;
    const GameNode* node;
    bool forceNumber;
    std::string_view text;
  };
  // forceNumber starts true, so a first move by Black still gets its 'N...' number.
  std::vector<Work> stack{{Kind::Continuation, &start, true, {}}};
  while (!stack.empty()) {
    const Work work = stack.back();
    stack.pop_back();
    if (work.kind == Kind::Text) {
      out += work.text;
      continue;
    }
    if (work.kind == Kind::Move) {
      appendMove(*work.node, work.forceNumber);
      continue;
    }
    const auto& children = work.node->children;
    if (children.empty()) continue;
    // Pushed in reverse of the writing order.
    const GameNode* main = getNode(children.front());
    const bool hasVariations = children.size() > 1;
    // The main move's continuation is pushed first, so it is written after every variation. Its
    // number is forced only when variations broke into the line.
    if (!main->children.empty()) {
      stack.push_back({Kind::Continuation, main, hasVariations, {}});
      stack.push_back({Kind::Text, nullptr, false, " "});
    }
    // Every child except the front one is a variation. They are pushed in reverse so they come out
    // in order, each as '(' move continuation ')'.
    for (auto it = children.rbegin(); it + 1 != children.rend(); ++it) {
      const GameNode* variation = getNode(*it);
      stack.push_back({Kind::Text, nullptr, false, ")"});
      if (!variation->children.empty()) {
        stack.push_back({Kind::Continuation, variation, false, {}});
        stack.push_back({Kind::Text, nullptr, false, " "});
      }
      stack.push_back({Kind::Move, variation, true, {}});
      stack.push_back({Kind::Text, nullptr, false, " ("});
    }
    // Pushed last, so it is popped first, giving for example '1. e4 (1. d4) 1... e5'.
    stack.push_back({Kind::Move, main, work.forceNumber, {}});
  }
  out += " *";
  return std::string(trimmed(out));
}

}  // namespace pawnforge::chess
