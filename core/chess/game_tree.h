// One game with variations and a cursor; writes itself as PGN and loads a PGN main line.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chess/result.h"
#include "chess/rules.h"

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
  // Callers may drop a node's continuation (the bot match does on takeback).
  bool setChildren(std::string_view id, std::vector<std::string> children);

  Destinations getLegalDests() const;
  GameStatus getStatus() const;
  std::vector<const GameNode*> getPathToCurrent() const;
  std::vector<const GameNode*> getMainlineNodes() const;

  const GameNode* playUci(std::string_view uci);
  const GameNode* playSan(std::string_view san);
  // Errors only when the FEN tag names an illegal position ("Position illégale : {fen}").
  Result<int, std::string> loadPgnMoves(std::string_view pgn);
  std::string toPgn() const;

  static constexpr std::string_view kStartingFenView =
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

 private:
  GameTree() = default;
  std::map<std::string, GameNode, std::less<>> nodes_;
  std::string currentId_ = "root";
  int nextSeq_ = 1;
};

}  // namespace pawnforge::chess
