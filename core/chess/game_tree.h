// One game with variations and a cursor; writes itself as PGN and loads a PGN main line.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chess/result.h"
#include "chess/rules.h"
#include "chess/zobrist.h"

namespace pawnforge::chess {

struct GameNode {
  std::string id;
  std::optional<std::string> parentId;
  int ply = 0;
  std::optional<std::string> san;
  std::optional<std::string> uci;
  std::string fen;
  bool isCapture = false;
  bool isCheck = false;
  bool isCastle = false;
  std::vector<std::string> children;
  // Not part of the node's record: what counting repetitions and the move rules needs.
  PositionKey key = 0;
  int halfmoves = 0;  // the FEN's halfmove clock
};

struct GameStatus {
  Color turn = Color::White;
  bool isCheck = false;
  bool isCheckmate = false;
  bool isStalemate = false;
  bool isInsufficientMaterial = false;
  bool isGameOver = false;
};

class GameTree {
 public:
  // A copy indexes its own nodes; a move keeps them where they are.
  GameTree(const GameTree& other);
  GameTree& operator=(const GameTree& other);
  GameTree(GameTree&&) noexcept = default;
  GameTree& operator=(GameTree&&) noexcept = default;

  // Fails with the messages of positionFromFen.
  static Result<GameTree, std::string> create(std::string_view fen = kStartingFenView);

  const GameNode& root() const;
  const GameNode& current() const;
  const GameNode* getNode(std::string_view id) const;
  const std::string& currentId() const { return currentId_; }
  int nextSeq() const { return nextSeq_; }
  const std::map<std::string, GameNode, std::less<>>& nodes() const { return nodes_; }

  bool selectNode(std::string_view id);
  const GameNode& goToStart();
  const GameNode& goBack();
  const GameNode& goForward(int childIndex = 0);
  const GameNode& goToEnd();
  // Callers may drop or reorder a node's continuation (the bot match empties it on takeback).
  // Only existing children of that node are accepted, each once, so the tree stays a tree;
  // otherwise nothing changes and the answer is false.
  bool setChildren(std::string_view id, std::vector<std::string> children);

  Destinations getLegalDests() const;
  GameStatus getStatus() const;
  // The side to move at the cursor, read off its FEN without setting the position up (the clocks
  // ask it several times a move).
  Color turn() const;
  std::vector<const GameNode*> getPathToCurrent() const;
  // The position at the cursor. The one the last move entered left is kept, so neither the next
  // move nor the judges of its outcome set it up again from the FEN just written.
  Result<Position, std::string> currentPosition() const;
  std::vector<const GameNode*> getMainlineNodes() const;
  // How many times the current position stands on the path from the root, itself included;
  // only positions since the last capture or pawn move can be equal.
  int repetitionCount() const;

  // Enters a move at the cursor, or reuses the child that plays the same move (castling in
  // either form counts as one move). Null when the text is not a legal move here.
  const GameNode* playUci(std::string_view uci);
  // The same for SAN; trailing ! and ? marks are ignored.
  const GameNode* playSan(std::string_view san);
  // Plays the main line of the first game and answers how many moves were played. A FEN tag
  // replaces the root of a tree without moves; an illegal one fails with
  // "Position illégale : {fen}" and changes nothing.
  Result<int, std::string> loadPgnMoves(std::string_view pgn);
  // The whole tree with its variations; numbered from the root position's side to move and
  // fullmove number. Iterative, so neither long games nor deep variations exhaust the stack.
  std::string toPgn() const;

  static constexpr std::string_view kStartingFenView =
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

 private:
  GameTree() = default;
  GameNode& node(std::string_view id);
  void indexNodes();
  void indexNode(GameNode& node);
  std::map<std::string, GameNode, std::less<>> nodes_;
  // The nodes by the number in their ids ("root" 0, "n{k}" k): the cursor and the walks along a
  // line look nodes up without searching the map (a game of many moves walks it on every move).
  std::vector<GameNode*> byNumber_;
  std::string currentId_ = "root";
  int nextSeq_ = 1;
  // The position after the last move entered, and the FEN it was written as (its key: a cursor
  // moved since, or a node rewritten, no longer matches).
  std::optional<Position> played_;
  std::string playedFen_;
};

}  // namespace pawnforge::chess
