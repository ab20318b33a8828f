/*
 * Turns engine numbers and moves into French wording by fixed rules: evaluation bands, move
 * sentences built from SAN and the board, review comments that combine both, and piece-letter
 * translation. describeMove and reviewComment rely on the helpers in the anonymous namespace for
 * articles and first-letter case. All text is handled as UTF-8 bytes, not as code points.
 */
#include "coach/french_text.h"

#include <cstdlib>

#include "chess/notation.h"
#include "chess/rules.h"

namespace pawnforge::coach {

using chess::Role;

namespace {

std::string_view pieceWithArticle(Role role) {
  switch (role) {
    case Role::Pawn: return "le pion";
    case Role::Knight: return "le cavalier";
    case Role::Bishop: return "le fou";
    case Role::Rook: return "la tour";
    case Role::Queen: return "la dame";
    case Role::King: return "le roi";
  }
  // Reached only for a value outside the listed enumerators.
  return "";
}

std::string_view pieceName(Role role) {
  std::string_view full = pieceWithArticle(role);
  // Keeps what follows the first space, so "la dame" gives "dame"; for the empty fallback find
  // gives npos, npos + 1 wraps to 0 and the empty string comes back whole.
  return full.substr(full.find(' ') + 1);
}

// Changes the case of the first character; handles ASCII and two-byte Latin-1 letters.
std::string changeFirstCase(std::string_view text, bool toUpper) {
  std::string out(text);
  if (out.empty()) return out;
  unsigned char c = static_cast<unsigned char>(out[0]);
  if (c < 0x80) {
    // ASCII upper and lower case letters are 32 apart.
    if (toUpper && c >= 'a' && c <= 'z') out[0] = static_cast<char>(c - 32);
    if (!toUpper && c >= 'A' && c <= 'Z') out[0] = static_cast<char>(c + 32);
  } else if (c == 0xC3 && out.size() > 1) {
    // U+00C0–U+00DE ↔ U+00E0–U+00FE, except × and ÷.
    unsigned char d = static_cast<unsigned char>(out[1]);
    // These letters share the lead byte 0xC3, so only the second byte moves, by 0x20.
    if (toUpper && d >= 0xA0 && d <= 0xBE && d != 0xB7) out[1] = static_cast<char>(d - 0x20);
    if (!toUpper && d >= 0x80 && d <= 0x9E && d != 0x97) out[1] = static_cast<char>(d + 0x20);
  }
  return out;
}

}  // namespace

std::string capitalise(std::string_view text) { return changeFirstCase(text, true); }
std::string lowerFirst(std::string_view text) { return changeFirstCase(text, false); }

std::string evalWords(int centipawnsWhite, std::optional<int> mateWhite) {
  // The side is taken from the sign of the centipawns only; zero counts as White.
  std::string side = centipawnsWhite >= 0 ? "Blancs" : "Noirs";
  if (mateWhite) {
    // A distance of zero means the position is already mate, with no side to name.
    if (*mateWhite == 0) return "échec et mat";
    return "mat en " + std::to_string(std::abs(*mateWhite)) + " pour les " + side;
  }
  int magnitude = std::abs(centipawnsWhite);
  // Bands on the absolute value: 49 is balanced, 120 slight, 300 clear, 350 and above decisive;
  // for example -200 gives "net avantage aux Noirs".
  if (magnitude < 50) return "position équilibrée";
  if (magnitude < 150) return "léger avantage aux " + side;
  if (magnitude < 350) return "net avantage aux " + side;
  return "avantage décisif aux " + side;
}

std::string describeMove(std::string_view fen, std::string_view uci) {
  auto pos = chess::tryPositionFromFen(fen);
  auto move = chess::readUciMove(uci);
  // Text that cannot be parsed, or a move that is not legal here, comes back as the raw UCI so the
  // caller still has something to print.
  if (!pos || !move || !pos->isLegal(*move)) return std::string(uci);

  const std::string san = chess::writeSan(*pos, *move);
  std::string ending;
  // The SAN suffix decides the ending: "#" for mate, "+" for check.
  if (!san.empty() && san.back() == '#') ending = " : échec et mat";
  else if (!san.empty() && san.back() == '+') ending = " avec échec";

  // Queenside is tested first because "O-O" is also a prefix of "O-O-O".
  if (san.starts_with("O-O-O")) return "Grand roque" + ending;
  if (san.starts_with("O-O")) return "Petit roque" + ending;

  // A legal move starts from an occupied square, so pieceAt has a piece to dereference.
  const Role mover = pos->pieceAt(move->from)->role;
  std::optional<Role> captured;
  if (auto target = pos->pieceAt(move->to)) captured = target->role;
  else if (san.find('x') != std::string::npos) captured = Role::Pawn;  // en passant

  const std::string to = chess::squareName(move->to);
  std::string sentence = capitalise(pieceWithArticle(mover)) + " " + chess::squareName(move->from) + " ";
  if (captured) sentence += "prend " + std::string(pieceWithArticle(*captured)) + " en " + to;
  else if (mover == Role::Pawn) sentence += "avance en " + to;
  else sentence += "va en " + to;
  if (move->promotion) {
    // Dame and tour are feminine and take "une"; e7e8q ends with "et devient une dame".
    bool feminine = *move->promotion == Role::Queen || *move->promotion == Role::Rook;
    sentence += std::string(" et devient ") + (feminine ? "une " : "un ") + std::string(pieceName(*move->promotion));
  }
  return sentence + ending;
}

std::string reviewComment(const ReviewCommentInput& input) {
  // The best move text is lowered because it is read mid-sentence, after a colon.
  const std::string b = lowerFirst(input.bestText);
  const std::string before = evalWords(input.evalBeforeWhiteCp, input.mateBefore);
  const std::string after = evalWords(input.evalAfterWhiteCp, input.mateAfter);
  // When both evaluations fall in the same band the comment says the position stays there, rather
  // than naming a change between two identical phrases.
  const std::string transition =
      before == after ? "On reste sur : " + after + "." : "On passe de « " + before + " » à « " + after + " ».";
  const std::string& c = input.classification;
  // For example a "best" move that the engine also plays, leaving +200, gives "Le meilleur coup de
  // la position. Net avantage aux Blancs.".
  if (c == "brilliant" || c == "great" || c == "best")
    return std::string(input.isEngineBest ? "Le meilleur coup de la position." : "Excellent coup.") + " " +
           capitalise(after) + ".";
  if (c == "good") return "Rien de grave. " + capitalise(after) + ".";
  if (c == "inaccuracy") return transition + " Un peu mieux : " + b + ".";
  if (c == "mistake" || c == "blunder" || c == "missed_win") return transition + " Il fallait jouer : " + b + ".";
  // Any other classification yields an empty comment.
  return "";
}

std::string toFrenchNotation(std::string_view san) {
  std::string out(san);
  // Every byte is mapped: files are lowercase, so only piece letters and promotion letters change
  // ("Nxe5" becomes "Cxe5", "e8=Q" becomes "e8=D"), and castling "O-O" stays as it is.
  for (char& c : out) {
    switch (c) {
      case 'K': c = 'R'; break;
      case 'Q': c = 'D'; break;
      case 'R': c = 'T'; break;
      case 'B': c = 'F'; break;
      case 'N': c = 'C'; break;
      default: break;
    }
  }
  return out;
}

}  // namespace pawnforge::coach
