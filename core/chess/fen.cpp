/*
 * Parses FEN text into a Setup and writes a Position back as FEN. readFen splits the text into
 * fields and fills the board, turn, castling rooks, en passant square and both counters in that
 * order. It reports the first field that fails as a FenError, and any field after the placement
 * may be missing, in which case the Setup keeps its default. Castling letters become a bitboard of
 * rook squares, so the board must be read first: K and Q are resolved against the king and rooks
 * already on the back rank. writeFen reverses this mapping, writing K or Q when no rook stands
 * farther out and a file letter otherwise.
 */
#include "chess/fen.h"

#include <algorithm>
#include <vector>

namespace pawnforge::chess {

const char* const kStartingFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

namespace {

// Underscores count as separators alongside white space, so a FEN with '_' in place of spaces
// reads the same.
bool isSeparator(char c) { return c == ' ' || c == '_' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::vector<std::string_view> splitFields(std::string_view text) {
  std::vector<std::string_view> fields;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isSeparator(text[i])) ++i;
    std::size_t start = i;
    while (i < text.size() && !isSeparator(text[i])) ++i;
    // Only non-empty runs become fields, so leading, trailing and repeated separators add no empty
    // fields.
    if (i > start) fields.push_back(text.substr(start, i - start));
  }
  return fields;
}

bool readBoard(std::string_view field, Setup& setup) {
  // Placement starts at rank index 7, file 0. Each '/' must close a rank of exactly 8 files, and
  // the text must end on rank index 0 with 8 files, so seven ranks or a short rank fail.
  int rank = 7, file = 0;
  for (char c : field) {
    if (c == '/') {
      if (file != 8 || rank == 0) return false;
      --rank;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
      // Digits add up within a rank: '44' is valid, while '54' goes past 8 and fails.
      if (file > 8) return false;
    } else {
      auto role = roleFromLetter(c);
      if (!role || file >= 8) return false;
      // Upper case is White; every other accepted letter is Black.
      Color color = (c >= 'A' && c <= 'Z') ? Color::White : Color::Black;
      setup.board[makeSquare(file, rank)] = Piece{*role, color};
      ++file;
    }
  }
  return rank == 0 && file == 8;
}

// Up to 4 decimal digits.
std::optional<int> readCounter(std::string_view field) {
  // At most 4 digits keeps the value at or below 9999, the same limit writeFen clamps to. An empty
  // field, a sign or any other non-digit fails.
  if (field.empty() || field.size() > 4) return std::nullopt;
  int value = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

Bitboard rooksOnBackRank(const Setup& setup, Color color) {
  int rank = color == Color::White ? 0 : 7;
  Bitboard rooks = 0;
  for (int f = 0; f < 8; ++f)
    if (setup.board[makeSquare(f, rank)] == Piece{Role::Rook, color}) rooks |= bit(makeSquare(f, rank));
  return rooks;
}

int homeKingFile(const Setup& setup, Color color) {
  int rank = color == Color::White ? 0 : 7;
  for (int f = 0; f < 8; ++f)
    if (setup.board[makeSquare(f, rank)] == Piece{Role::King, color}) return f;
  // With no king on the home rank, file e is used, so K and Q still split the rooks on either side
  // of e.
  return 4;
}

bool readCastling(std::string_view field, Setup& setup) {
  if (field == "-") return true;
  for (char c : field) {
    Color color = (c >= 'A' && c <= 'Z') ? Color::White : Color::Black;
    char lower = static_cast<char>(color == Color::White ? c - 'A' + 'a' : c);
    int rank = color == Color::White ? 0 : 7;
    int kingFile = homeKingFile(setup, color);
    Bitboard rooks = rooksOnBackRank(setup, color);
    if (lower == 'k') {
      // (bit(king) << 1) - 1 covers every bit up to and including the king, so its complement
      // keeps the rooks beyond it and msb picks the outermost. With the king on e1 and rooks on f1
      // and h1, K selects h1.
      Bitboard side = rooks & ~((bit(makeSquare(kingFile, rank)) << 1) - 1);
      // Without a king-side rook, the h-file corner is recorded anyway.
      setup.castlingRooks |= bit(side ? msb(side) : makeSquare(7, rank));
    } else if (lower == 'q') {
      // bit(king) - 1 keeps the bits below the king, and lsb picks the outermost queen-side rook,
      // falling back to the a-file.
      Bitboard side = rooks & (bit(makeSquare(kingFile, rank)) - 1);
      setup.castlingRooks |= bit(side ? lsb(side) : makeSquare(0, rank));
    } else if (lower >= 'a' && lower <= 'h') {
      // A file letter names the rook's file directly, whether or not a rook stands there.
      setup.castlingRooks |= bit(makeSquare(lower - 'a', rank));
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

Result<Setup, FenError> readFen(std::string_view text) {
  auto fields = splitFields(text);
  Setup setup;
  // A missing placement field is a Board error; every later field is optional.
  if (fields.empty() || !readBoard(fields[0], setup)) return fail(FenError::Board);
  if (fields.size() > 1) {
    if (fields[1] == "w") setup.turn = Color::White;
    else if (fields[1] == "b") setup.turn = Color::Black;
    else return fail(FenError::Turn);
  }
  if (fields.size() > 2 && !readCastling(fields[2], setup)) return fail(FenError::Castling);
  if (fields.size() > 3 && fields[3] != "-") {
    auto ep = parseSquare(fields[3]);
    if (!ep) return fail(FenError::EnPassant);
    setup.epSquare = *ep;
  }
  if (fields.size() > 4) {
    auto half = readCounter(fields[4]);
    if (!half) return fail(FenError::Halfmoves);
    setup.halfmoves = *half;
  }
  if (fields.size() > 5) {
    auto full = readCounter(fields[5]);
    if (!full) return fail(FenError::Fullmoves);
    setup.fullmoves = *full;
  }
  // More than six fields is rejected rather than ignored.
  if (fields.size() > 6) return fail(FenError::Extra);
  return setup;
}

std::string writeFen(const Position& pos) {
  // The board is read off the bitboards into a buffer and appended once: a FEN is written after
  // every move a game tree enters.
  char board[64 + 7];
  std::size_t length = 0;
  const Bitboard occupied = pos.occupied();
  const Bitboard white = pos.byColor(Color::White);
  for (int rank = 7; rank >= 0; --rank) {
    // Counts the run of empty squares and writes it as a digit before the next piece and at the
    // end of the rank.
    char empty = 0;
    for (int file = 0; file < 8; ++file) {
      const Bitboard square = bit(makeSquare(file, rank));
      if (!(occupied & square)) {
        ++empty;
        continue;
      }
      if (empty) board[length++] = static_cast<char>('0' + empty);
      empty = 0;
      int role = 0;
      while (!(pos.byRole(static_cast<Role>(role)) & square)) ++role;
      const char letter = roleLetter(static_cast<Role>(role));
      // The role letter is treated as lower case and shifted to upper case for White.
      board[length++] = (white & square) ? static_cast<char>(letter - 'a' + 'A') : letter;
    }
    if (empty) board[length++] = static_cast<char>('0' + empty);
    if (rank) board[length++] = '/';
  }
  std::string fen;
  fen.reserve(90);
  fen.append(board, length);
  fen += pos.turn() == Color::White ? " w " : " b ";

  std::string castling;
  for (Color color : {Color::White, Color::Black}) {
    int rank = color == Color::White ? 0 : 7;
    Bitboard rooksHere = pos.pieces(color, Role::Rook) & rankMask(rank);
    Bitboard rights = pos.castlingRooks() & rankMask(rank);
    Square king = pos.kingOf(color);
    // Files run from h down to a, so king-side rights come before queen-side ones, as in 'KQkq'.
    for (int file = 7; file >= 0; --file) {
      Square rook = makeSquare(file, rank);
      if (!(rights & bit(rook))) continue;
      bool kingSide = file > fileOf(king);
      // A rook farther out on the same side would make K or Q ambiguous, so the file letter is
      // written instead. For example, rights on g1 with a rook on h1 and the king on e1 give 'G'.
      Bitboard outer = kingSide ? rooksHere & ~((bit(rook) << 1) - 1) : rooksHere & (bit(rook) - 1);
      char letter = outer ? static_cast<char>('a' + file) : (kingSide ? 'k' : 'q');
      castling += color == Color::White ? static_cast<char>(letter - 'a' + 'A') : letter;
    }
  }
  fen += castling.empty() ? "-" : castling;
  fen += ' ';
  auto ep = pos.legalEpSquare();
  fen += ep ? squareName(*ep) : "-";
  fen += ' ';
  // The counters are clamped to what readCounter accepts back: halfmoves 0..9999, fullmoves
  // 1..9999.
  fen += std::to_string(std::clamp(pos.halfmoves(), 0, 9999));
  fen += ' ';
  fen += std::to_string(std::clamp(pos.fullmoves(), 1, 9999));
  return fen;
}

}  // namespace pawnforge::chess
