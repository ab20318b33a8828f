/*
 * Keeps a position three ways, held in step by put and remove: a bitboard per colour, a bitboard
 * per role and a 64-entry array of piece codes with -1 for empty. fromSetup checks a Setup and
 * keeps only the castling and en passant rights the board supports; toSetup converts back.
 * generate produces fully legal moves from check and pin masks instead of trying moves, and serves
 * both move lists and counts. Castling is stored king-onto-rook; normalize and play also accept
 * the two-square king step.
 */
#include "chess/position.h"

#include <algorithm>
#include <cstdlib>

namespace pawnforge::chess {

namespace {

// Codes run 0 to 11, role index plus 6 times colour index, so pieceOf inverts with %6 and /6: role
// 2 of colour 1 gives 8, and 8%6=2, 8/6=1.
constexpr std::int8_t code(Piece p) { return static_cast<std::int8_t>(index(p.role) + 6 * index(p.color)); }
constexpr Piece pieceOf(std::int8_t c) { return Piece{static_cast<Role>(c % 6), static_cast<Color>(c / 6)}; }
constexpr int backRank(Color c) { return c == Color::White ? 0 : 7; }
constexpr Bitboard kAll = ~Bitboard{0};

}  // namespace

// Only sets bits, so the square must be empty; an occupant's bits would otherwise stay in its
// bitboards.
void Position::put(Square s, Piece p) {
  byColor_[index(p.color)] |= bit(s);
  byRole_[index(p.role)] |= bit(s);
  board_[s] = code(p);
}

void Position::remove(Square s) {
  // An empty square is left as is, so callers may remove without checking.
  if (board_[s] < 0) return;
  Piece p = pieceOf(board_[s]);
  byColor_[index(p.color)] &= ~bit(s);
  byRole_[index(p.role)] &= ~bit(s);
  board_[s] = -1;
}

std::optional<Piece> Position::pieceAt(Square s) const {
  if (board_[s] < 0) return std::nullopt;
  return pieceOf(board_[s]);
}

std::optional<Square> Position::epSquare() const {
  if (epSquare_ < 0) return std::nullopt;
  return epSquare_;
}

Position Position::standard() {
  Position pos;
  pos.board_.fill(-1);
  constexpr Role kBack[8] = {Role::Rook, Role::Knight, Role::Bishop, Role::Queen,
                             Role::King, Role::Bishop, Role::Knight, Role::Rook};
  for (int f = 0; f < 8; ++f) {
    pos.put(makeSquare(f, 0), {kBack[f], Color::White});
    pos.put(makeSquare(f, 1), {Role::Pawn, Color::White});
    pos.put(makeSquare(f, 6), {Role::Pawn, Color::Black});
    pos.put(makeSquare(f, 7), {kBack[f], Color::Black});
  }
  // The corner squares on which the loop above placed the rooks.
  pos.castlingRooks_ = bit(0) | bit(7) | bit(56) | bit(63);
  return pos;
}

Result<Position, PositionError> Position::fromSetup(const Setup& setup) {
  Position pos;
  pos.board_.fill(-1);
  for (Square s = 0; s < 64; ++s)
    if (setup.board[s]) pos.put(s, *setup.board[s]);
  pos.turn_ = setup.turn;
  // Counters are clamped once here so that a position and its FEN always agree.
  pos.halfmoves_ = std::clamp(setup.halfmoves, 0, 9999);
  pos.fullmoves_ = std::clamp(setup.fullmoves, 1, 9999);

  // Checked in this order, the first failure being the error returned: no pieces, not one king per
  // side, the side not to move in check, a pawn on the first or last rank.
  if (pos.occupied() == 0) return fail(PositionError::Empty);
  if (popcount(pos.pieces(Color::White, Role::King)) != 1 || popcount(pos.pieces(Color::Black, Role::King)) != 1)
    return fail(PositionError::Kings);
  Color them = opposite(pos.turn_);
  if (pos.attackersTo(pos.kingOf(them), pos.turn_, pos.occupied())) return fail(PositionError::OppositeCheck);
  if (pos.byRole(Role::Pawn) & (rankMask(0) | rankMask(7))) return fail(PositionError::PawnsOnBackrank);

  // Standard chess: a right survives only with the king on its e-file home square and a rook of
  // the same colour on the back rank; one rook per side, the outermost.
  for (Color c : {Color::White, Color::Black}) {
    Square home = makeSquare(4, backRank(c));
    if (!(pos.pieces(c, Role::King) & bit(home))) continue;
    // Only rooks named in the setup that really stand on c's back rank qualify; lower indexes lie
    // queen-side of the king, higher ones king-side, and lsb and msb pick the one farthest from
    // it. Example: rooks a1, b1 and h1 with the king on e1 keep a1 and h1.
    Bitboard candidates = setup.castlingRooks & pos.pieces(c, Role::Rook) & rankMask(backRank(c));
    Bitboard queenSide = candidates & (bit(home) - 1);
    Bitboard kingSide = candidates & ~((bit(home) << 1) - 1);
    if (queenSide) pos.castlingRooks_ |= bit(lsb(queenSide));
    if (kingSide) pos.castlingRooks_ |= bit(msb(kingSide));
  }

  if (setup.epSquare) {
    Square ep = *setup.epSquare;
    bool whiteToMove = pos.turn_ == Color::White;
    int wantedRank = whiteToMove ? 5 : 2;
    Square left = whiteToMove ? ep + 8 : ep - 8;
    Square reached = whiteToMove ? ep - 8 : ep + 8;
    // Kept only on rank index 5 (White to move) or 2, with that square and the one the pawn left
    // empty and an enemy pawn just past it. Example: White to move, ep 44: left is 52, reached is
    // 36.
    if (rankOf(ep) == wantedRank && !(pos.occupied() & (bit(ep) | bit(left))) &&
        (pos.pieces(them, Role::Pawn) & bit(reached)))
      pos.epSquare_ = static_cast<std::int8_t>(ep);
  }
  return pos;
}

Setup Position::toSetup() const {
  Setup setup;
  for (Square s = 0; s < 64; ++s) setup.board[s] = pieceAt(s);
  setup.turn = turn_;
  setup.castlingRooks = castlingRooks_;
  // The legal square, not the raw one, so a double push that no pawn can take leaves no en passant
  // in the setup.
  setup.epSquare = legalEpSquare();
  setup.halfmoves = halfmoves_;
  setup.fullmoves = fullmoves_;
  return setup;
}

Bitboard Position::attackersTo(Square s, Color by, Bitboard occupied) const {
  Bitboard theirs = byColor(by);
  Bitboard queens = byRole(Role::Queen);
  // Looks outward from s: a rook ray from s meets exactly the rooks and queens attacking s, and
  // pawns are found with the other colour's capture pattern. The occupied argument lets callers
  // test a board with pieces lifted.
  return theirs & ((rookAttacks(s, occupied) & (byRole(Role::Rook) | queens)) |
                   (bishopAttacks(s, occupied) & (byRole(Role::Bishop) | queens)) |
                   (knightAttacks(s) & byRole(Role::Knight)) | (kingAttacks(s) & byRole(Role::King)) |
                   (pawnAttacks(opposite(by), s) & byRole(Role::Pawn)));
}

Bitboard Position::checkers() const { return attackersTo(kingOf(turn_), opposite(turn_), occupied()); }

// Pieces standing alone between `target` and one of `sliders`.
Bitboard Position::sliderBlockers(Bitboard sliders, Square target, Bitboard occupied) const {
  Bitboard blockers = 0;
  while (sliders) {
    Square s = popLsb(sliders);
    Bitboard b = between(target, s) & occupied;
    // Counts only when exactly one piece, of either colour, stands between.
    if (b && !moreThanOne(b)) blockers |= b;
  }
  return blockers;
}

bool Position::epCaptureIsLegal(Square from, Square epSq) const {
  Color us = turn_;
  Square captured = us == Color::White ? epSq - 8 : epSq + 8;
  // The board after the capture: both pawns leave and epSq fills. The captured pawn is still in
  // the bitboards, so its attacks are masked out. This catches a rank pin where both pawns leave
  // the king's rank at once.
  Bitboard occ = (occupied() ^ bit(from) ^ bit(captured)) | bit(epSq);
  Square king = kingOf(us);
  return (attackersTo(king, opposite(us), occ) & ~bit(captured)) == 0;
}

std::optional<Square> Position::legalEpSquare() const {
  if (epSquare_ < 0) return std::nullopt;
  Bitboard capturers = pawnAttacks(opposite(turn_), epSquare_) & pieces(turn_, Role::Pawn);
  while (capturers)
    if (epCaptureIsLegal(popLsb(capturers), epSquare_)) return epSquare_;
  return std::nullopt;
}

bool Position::canCastle(Square rook, Bitboard checkers) const {
  if (checkers) return false;
  Color us = turn_;
  Square king = kingOf(us);
  bool kingSide = fileOf(rook) > fileOf(king);
  int rank = backRank(us);
  Square kingTo = makeSquare(kingSide ? 6 : 2, rank);
  Square rookTo = makeSquare(kingSide ? 5 : 3, rank);
  Bitboard movers = bit(king) | bit(rook);
  // Every square the king or rook crosses or lands on must be empty apart from the two movers.
  Bitboard path = between(king, kingTo) | bit(kingTo) | between(rook, rookTo) | bit(rookTo);
  if (path & occupied() & ~movers) return false;
  // With both movers lifted, each square the king crosses, destination included, must be
  // unattacked.
  Bitboard occ = occupied() ^ movers;
  Bitboard kingPath = between(king, kingTo) | bit(kingTo);
  while (kingPath)
    if (attackersTo(popLsb(kingPath), opposite(us), occ)) return false;
  return true;
}

// With CountOnly, emit only adds popcounts and out may be null. fromMask and toMask limit origins
// and destinations; normalize uses them to generate one move's candidates.
template <bool CountOnly>
int Position::generate(MoveList* out, Bitboard fromMask, Bitboard toMask) const {
  const Color us = turn_, them = opposite(turn_);
  const Bitboard own = byColor(us), theirs = byColor(them), occ = occupied();
  const Square king = kingOf(us);
  const Bitboard checkersBb = attackersTo(king, them, occ);
  int count = 0;

  auto emit = [&](Square from, Bitboard targets) {
    if constexpr (CountOnly) {
      count += popcount(targets);
    } else {
      while (targets) out->push(from, popLsb(targets));
    }
  };

  // King steps: the destination must be safe with the king lifted off its square.
  if (fromMask & bit(king)) {
    Bitboard targets = kingAttacks(king) & ~own & toMask;
    Bitboard safe = 0;
    // The king is lifted so a square further along a checking slider's ray still counts as
    // attacked.
    const Bitboard occNoKing = occ ^ bit(king);
    while (targets) {
      Square t = popLsb(targets);
      if (!attackersTo(t, them, occNoKing)) safe |= bit(t);
    }
    emit(king, safe);
  }
  // In double check only the king may move.
  if (moreThanOne(checkersBb)) return count;

  // With one checker, other pieces must capture it or stop between it and the king; without check
  // every square is open.
  const Bitboard checkMask = checkersBb ? between(king, lsb(checkersBb)) | checkersBb : ~Bitboard{0};
  const Bitboard queens = byRole(Role::Queen);
  // Enemy sliders that would hit the king on an empty board; own pieces standing alone between
  // them and the king are pinned and keep to the line through the king.
  const Bitboard snipers = theirs & ((rookAttacks(king, 0) & (byRole(Role::Rook) | queens)) |
                                     (bishopAttacks(king, 0) & (byRole(Role::Bishop) | queens)));
  const Bitboard pinned = sliderBlockers(snipers, king, occ) & own;
  const Bitboard targetMask = ~own & checkMask & toMask;

  auto pinMask = [&](Square from) { return (pinned & bit(from)) ? lineThrough(king, from) : ~Bitboard{0}; };

  Bitboard knights = pieces(us, Role::Knight) & ~pinned & fromMask;  // a pinned knight never moves
  while (knights) {
    Square from = popLsb(knights);
    emit(from, knightAttacks(from) & targetMask);
  }
  Bitboard diagonal = own & (byRole(Role::Bishop) | queens) & fromMask;
  while (diagonal) {
    Square from = popLsb(diagonal);
    emit(from, bishopAttacks(from, occ) & targetMask & pinMask(from));
  }
  Bitboard straight = own & (byRole(Role::Rook) | queens) & fromMask;
  while (straight) {
    Square from = popLsb(straight);
    emit(from, rookAttacks(from, occ) & targetMask & pinMask(from));
  }

  // Pawns.
  const int forward = us == Color::White ? 8 : -8;
  const Bitboard lastRank = rankMask(us == Color::White ? 7 : 0);
  const Bitboard pushedOnceRank = rankMask(us == Color::White ? 2 : 5);
  Bitboard pawns = pieces(us, Role::Pawn) & fromMask;
  while (pawns) {
    Square from = popLsb(pawns);
    Bitboard targets = pawnAttacks(us, from) & theirs;
    Square one = from + forward;
    if (!(occ & bit(one))) {
      targets |= bit(one);
      // Only a pawn that left its starting rank may step again (and stays on the board).
      if (bit(one) & pushedOnceRank) {
        Square two = one + forward;
        if (!(occ & bit(two))) targets |= bit(two);
      }
    }
    targets &= checkMask & pinMask(from) & toMask;
    // A pawn that can reach the last rank can reach no other, so each target yields four
    // promotions.
    if (targets & lastRank) {
      if constexpr (CountOnly) {
        count += 4 * popcount(targets);
      } else {
        while (targets) {
          Square to = popLsb(targets);
          for (Role r : {Role::Queen, Role::Rook, Role::Bishop, Role::Knight}) out->push(from, to, r);
        }
      }
    } else {
      emit(from, targets);
    }
  }
  // En passant skips checkMask and pinMask because the target is empty and the captured pawn may
  // be the checker; epCaptureIsLegal decides instead.
  if (epSquare_ >= 0 && (toMask & bit(epSquare_))) {
    Bitboard capturers = pawnAttacks(them, epSquare_) & pieces(us, Role::Pawn) & fromMask;
    while (capturers) {
      Square from = popLsb(capturers);
      if (epCaptureIsLegal(from, epSquare_)) emit(from, bit(epSquare_));
    }
  }

  // Castling is emitted as king to rook square, so toMask must include the rook's square.
  Bitboard rooks = (fromMask & bit(king)) ? castlingRooks_ & own & toMask : 0;
  while (rooks) {
    Square rook = popLsb(rooks);
    if (canCastle(rook, checkersBb)) emit(king, bit(rook));
  }
  return count;
}

void Position::legalMoves(MoveList& out) const {
  out.size = 0;
  generate<false>(&out, kAll, kAll);
}

void Position::legalMoves(MoveList& out, Bitboard from, Bitboard to) const {
  out.size = 0;
  generate<false>(&out, from, to);
}

int Position::countLegalMoves() const { return generate<true>(nullptr, kAll, kAll); }

bool Position::hasLegalMove() const { return generate<true>(nullptr, kAll, kAll) > 0; }

std::uint64_t Position::perft(int depth) const {
  if (depth <= 0) return 1;
  // Depth 1 counts moves without playing them.
  if (depth == 1) return static_cast<std::uint64_t>(countLegalMoves());
  MoveList moves;
  legalMoves(moves);
  std::uint64_t total = 0;
  for (const Move& m : moves) {
    Position child = *this;
    child.play(m);
    total += child.perft(depth - 1);
  }
  return total;
}

bool Position::isCastling(const Move& move) const {
  if (board_[move.from] != code({Role::King, turn_})) return false;
  if (board_[move.to] == code({Role::Rook, turn_})) return true;
  // A king step of two files along its rank is the other castling form.
  return rankOf(move.from) == rankOf(move.to) && std::abs(fileOf(move.from) - fileOf(move.to)) == 2;
}

std::optional<Move> Position::normalize(const Move& move) const {
  if (move.from < 0 || move.from > 63 || move.to < 0 || move.to > 63) return std::nullopt;
  if (board_[move.from] < 0 || pieceOf(board_[move.from]).color != turn_) return std::nullopt;
  Move wanted = move;
  Role role = pieceOf(board_[move.from]).role;
  if (role == Role::King && isCastling(move)) {
    if (move.promotion) return std::nullopt;
    if (board_[move.to] != code({Role::Rook, turn_})) {
      // The two-square form: find the castling rook on that side.
      bool kingSide = fileOf(move.to) > fileOf(move.from);
      Bitboard side = castlingRooks_ & byColor(turn_) & rankMask(rankOf(move.from)) &
                      (kingSide ? ~((bit(move.from) << 1) - 1) : (bit(move.from) - 1));
      if (!side) return std::nullopt;
      wanted.to = lsb(side);
    }
  }
  MoveList moves;
  // A move counts only if it equals a generated one exactly, promotion included.
  legalMoves(moves, bit(wanted.from), bit(wanted.to));
  for (const Move& m : moves)
    if (m == wanted) return m;
  return std::nullopt;
}

bool Position::isLegal(const Move& move) const { return normalize(move).has_value(); }

// Expects a legal move; nothing is checked here.
void Position::play(const Move& move) {
  const Color us = turn_;
  const Square from = move.from;
  Square to = move.to;
  const Piece mover = pieceOf(board_[from]);
  const int rank = backRank(us);
  // Kept before clearing, since an en passant capture below needs it.
  const std::int8_t previousEp = epSquare_;
  epSquare_ = -1;
  ++halfmoves_;
  if (us == Color::Black) ++fullmoves_;

  if (mover.role == Role::King && isCastling(move)) {
    Square rook = to;
    if (board_[to] != code({Role::Rook, us})) {
      bool kingSide = fileOf(to) > fileOf(from);
      Bitboard side = castlingRooks_ & byColor(us) & rankMask(rank) &
                      (kingSide ? ~((bit(from) << 1) - 1) : (bit(from) - 1));
      rook = lsb(side);
    }
    bool kingSide = fileOf(rook) > fileOf(from);
    remove(from);
    remove(rook);
    put(makeSquare(kingSide ? 6 : 2, rank), {Role::King, us});
    put(makeSquare(kingSide ? 5 : 3, rank), {Role::Rook, us});
    castlingRooks_ &= ~rankMask(rank);
    turn_ = opposite(us);
    return;
  }

  const bool capture = board_[to] >= 0;
  if (capture) remove(to);
  if (mover.role == Role::Pawn) {
    halfmoves_ = 0;
    // A pawn landing on the old ep square without a capture took en passant, so the pawn behind it
    // goes.
    if (to == previousEp && !capture) remove(us == Color::White ? to - 8 : to + 8);
    // Every double push sets the square between, e.g. 12 to 28 sets 20, even when no capture is
    // possible.
    if (std::abs(to - from) == 16) epSquare_ = static_cast<std::int8_t>((from + to) / 2);
  }
  if (capture) halfmoves_ = 0;
  remove(from);
  put(to, move.promotion && mover.role == Role::Pawn ? Piece{*move.promotion, us} : mover);
  if (mover.role == Role::King) castlingRooks_ &= ~rankMask(rank);
  // Moving from or capturing on a castling rook's square drops that right.
  castlingRooks_ &= ~(bit(from) | bit(to));
  turn_ = opposite(us);
}

// True when side has only its king, a king and one knight facing only kings and queens, or bishops
// all on one square colour with no pawn or knight left on the board.
bool Position::hasInsufficientMaterial(Color side) const {
  const Bitboard mine = byColor(side);
  const Bitboard heavy = byRole(Role::Pawn) | byRole(Role::Rook) | byRole(Role::Queen);
  if (mine & heavy) return false;
  if (mine & byRole(Role::Knight)) {
    const Bitboard theirs = byColor(opposite(side));
    return popcount(mine) <= 2 && !(theirs & ~(byRole(Role::King) | byRole(Role::Queen)));
  }
  if (mine & byRole(Role::Bishop)) {
    const Bitboard bishops = byRole(Role::Bishop);
    bool sameColour = !(bishops & kDarkSquares) || !(bishops & kLightSquares);
    return sameColour && !byRole(Role::Pawn) && !byRole(Role::Knight);
  }
  return true;
}

bool operator==(const Position& a, const Position& b) {
  // Move counters count here, and en passant is compared by its legal square.
  return a.board_ == b.board_ && a.turn_ == b.turn_ && a.castlingRooks_ == b.castlingRooks_ &&
         a.legalEpSquare() == b.legalEpSquare() && a.halfmoves_ == b.halfmoves_ && a.fullmoves_ == b.fullmoves_;
}

}  // namespace pawnforge::chess
