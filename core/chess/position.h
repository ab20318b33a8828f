// A chess position under the FIDE Laws (standard chess only) and the operations on it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "chess/bitboard.h"
#include "chess/result.h"
#include "chess/types.h"

namespace pawnforge::chess {

// The fields of a FEN, read but not yet checked for legality.
struct Setup {
  std::array<std::optional<Piece>, 64> board{};
  Color turn = Color::White;
  Bitboard castlingRooks = 0;  // squares of rooks whose castling right is claimed
  std::optional<Square> epSquare;
  int halfmoves = 0;
  int fullmoves = 1;
};

enum class PositionError { Empty, Kings, OppositeCheck, PawnsOnBackrank };

struct MoveList {
  // Left uninitialised: a list is built for every query and only `size` entries are ever read.
  MoveList() {}
  union {
    std::array<Move, 256> moves;
  };
  int size = 0;
  void push(Square from, Square to) { moves[size++] = Move{from, to, std::nullopt}; }
  void push(Square from, Square to, Role promotion) { moves[size++] = Move{from, to, promotion}; }
  const Move* begin() const { return moves.data(); }
  const Move* end() const { return moves.data() + size; }
};

class Position {
 public:
  // Checks the setup; drops castling rights and an en-passant square that cannot apply.
  static Result<Position, PositionError> fromSetup(const Setup& setup);
  static Position standard();  // the initial position
  Setup toSetup() const;

  Color turn() const { return turn_; }
  Bitboard occupied() const { return byColor_[0] | byColor_[1]; }
  Bitboard byColor(Color c) const { return byColor_[index(c)]; }
  Bitboard byRole(Role r) const { return byRole_[index(r)]; }
  Bitboard pieces(Color c, Role r) const { return byColor_[index(c)] & byRole_[index(r)]; }
  std::optional<Piece> pieceAt(Square s) const;
  Square kingOf(Color c) const { return lsb(pieces(c, Role::King)); }
  Bitboard castlingRooks() const { return castlingRooks_; }
  // The raw en-passant square (set after every double push), whether or not a capture is legal.
  std::optional<Square> epSquare() const;
  // The en-passant square only when an en-passant capture is legal.
  std::optional<Square> legalEpSquare() const;
  int halfmoves() const { return halfmoves_; }
  int fullmoves() const { return fullmoves_; }

  // Pieces of colour `by` that attack `s` with the given occupancy.
  Bitboard attackersTo(Square s, Color by, Bitboard occupied) const;
  Bitboard checkers() const;

  // Castling is legal in both forms: king two squares sideways, or king onto its own rook.
  bool isLegal(const Move& move) const;
  // The legal move equal to `move` with castling written king-onto-rook, if legal.
  std::optional<Move> normalize(const Move& move) const;
  bool isCastling(const Move& move) const;
  // Applies a legal move in place.
  void play(const Move& move);

  // Every legal move; castling is listed once, as the king moving onto its rook.
  void legalMoves(MoveList& out) const;
  // The legal moves from `from` squares to `to` squares only (castling counts as reaching its rook).
  void legalMoves(MoveList& out, Bitboard from, Bitboard to) const;
  int countLegalMoves() const;
  bool hasLegalMove() const;
  std::uint64_t perft(int depth) const;

  bool isCheck() const { return checkers() != 0; }
  bool isCheckmate() const { return isCheck() && !hasLegalMove(); }
  bool isStalemate() const { return !isCheck() && !hasLegalMove(); }
  bool hasInsufficientMaterial(Color side) const;
  bool isInsufficientMaterial() const {
    return hasInsufficientMaterial(Color::White) && hasInsufficientMaterial(Color::Black);
  }
  bool isEnd() const { return isInsufficientMaterial() || !hasLegalMove(); }

  friend bool operator==(const Position& a, const Position& b);

 private:
  Position() = default;
  void put(Square s, Piece p);
  void remove(Square s);
  Bitboard sliderBlockers(Bitboard sliders, Square target, Bitboard occupied) const;
  bool epCaptureIsLegal(Square from, Square epSq) const;
  template <bool CountOnly>
  int generate(MoveList* out, Bitboard fromMask, Bitboard toMask) const;
  // King onto its own rook for a castling rook square, if castling that way is legal now.
  bool canCastle(Square rook, Bitboard checkers) const;

  std::array<Bitboard, 2> byColor_{};
  std::array<Bitboard, kRoleCount> byRole_{};
  std::array<std::int8_t, 64> board_{};  // -1 empty, else role + 6 * colour
  Color turn_ = Color::White;
  Bitboard castlingRooks_ = 0;
  std::int8_t epSquare_ = -1;
  int halfmoves_ = 0;
  int fullmoves_ = 1;
};

}  // namespace pawnforge::chess
