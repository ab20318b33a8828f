/*
 * Scans a model's answer for piece-on-square phrases such as "tour h5" and square-to-square
 * phrases such as "e2-e4", and returns those that the position does not support. The answer is
 * lowered first, then two separate left-to-right passes try a match at each byte. Piece mentions
 * are normalised to "piece square" so they compare with a set built from the board and the allowed
 * moves. Move mentions compare by their four square characters. Each unsupported mention is kept
 * once, pieces before moves.
 */
#include "coach/grounding_check.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>

#include "chess/rules.h"
#include "coach/position_facts.h"

namespace pawnforge::coach {
namespace {

using Text = std::string_view;

// ASCII letters and the Latin-1 capitals of UTF-8 (À … Þ) lowered; other bytes unchanged.
std::string lowered(Text text) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (c >= 'A' && c <= 'Z') {
      out[i] = static_cast<char>(c + 32);
    } else if (c == 0xC3 && i + 1 < out.size()) {
      unsigned char next = static_cast<unsigned char>(out[i + 1]);
      // The byte after 0xC3 is always skipped as well, so it is never read as the start of a
      // character.
      if (next >= 0x80 && next <= 0x9E && next != 0x97) out[i + 1] = static_cast<char>(next + 0x20);
      ++i;
    }
  }
  return out;
}

// Letters, digits and accented letters (any byte of a multi-byte character) make up words.
bool isWordByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  // Every byte from 0x80 up counts as part of a word, so an accented letter is never a boundary;
  // digits count too, so the "e4" in "e45" does not end a word.
  return (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || c == '_' || u >= 0x80;
}

// The length of the white space at `at` (ASCII blanks, no-break and narrow no-break spaces).
std::size_t spaceAt(Text text, std::size_t at) {
  if (at >= text.size()) return 0;
  const char c = text[at];
  if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') return 1;
  if (text.substr(at, 2) == "\xC2\xA0") return 2;
  if (text.substr(at, 3) == "\xE2\x80\xAF") return 3;
  return 0;
}

// One or more spaces at `at`; answers the position after them, or nothing.
std::optional<std::size_t> spaces(Text text, std::size_t at) {
  std::size_t n = spaceAt(text, at);
  if (!n) return std::nullopt;
  while (std::size_t more = spaceAt(text, at + n)) n += more;
  return at + n;
}

bool startsWord(Text text, std::size_t at) { return at == 0 || !isWordByte(text[at - 1]); }
bool endsWord(Text text, std::size_t at) { return at >= text.size() || !isWordByte(text[at]); }

bool squareAt(Text text, std::size_t at) {
  // Only lowercase files are accepted, which is what lowered() produces.
  return at + 2 <= text.size() && text[at] >= 'a' && text[at] <= 'h' && text[at + 1] >= '1' && text[at + 1] <= '8';
}

// The first of `words` written at `at`, if any (longest forms are listed first).
template <std::size_t N>
std::optional<Text> wordAt(Text text, std::size_t at, const std::array<Text, N>& words) {
  for (Text w : words) {
    // Matching is by prefix, so list order matters: with "he" before "hes", "blanches" would stop
    // at "blanche", find no space after it, and fail.
    if (text.substr(at, w.size()) == w) return w;
  }
  return std::nullopt;
}

constexpr std::array<Text, 6> kPieces{"cavalier", "pion", "tour", "dame", "fou", "roi"};
constexpr std::array<Text, 2> kColours{"blanc", "noir"};
constexpr std::array<Text, 5> kColourEndings{"hes", "he", "es", "e", "s"};
constexpr std::array<Text, 6> kPrepositions{"depuis", "vers", "sur", "en", "de", "\xC3\xA0"};

// "{piece}[s] [colour] [preposition] {square}" at `at`: the normalised mention and its end.
std::optional<std::pair<std::string, std::size_t>> pieceMentionAt(Text text, std::size_t at) {
  // A mention must start a word, so a piece name inside a longer word is not matched.
  if (!startsWord(text, at)) return std::nullopt;
  auto piece = wordAt(text, at, kPieces);
  if (!piece) return std::nullopt;
  std::size_t i = at + piece->size();
  // An optional plural "s", so "pions e4" is still read.
  if (i < text.size() && text[i] == 's') ++i;
  auto afterPiece = spaces(text, i);
  // At least one blank must follow the piece word, which rejects longer words such as "tourner".
  if (!afterPiece) return std::nullopt;
  // Each optional word is taken only when white space follows it; otherwise the square must come.
  auto optionalWord = [&](std::size_t from, auto accept) -> std::size_t {
    if (auto end = accept(from)) {
      if (auto next = spaces(text, *end)) return *next;
    }
    return from;
  };
  // A colour word with an optional ending: "noires" is "noir" plus "es". The ending is taken only
  // when a blank follows it, and the whole colour word is dropped when no blank comes after it.
  std::size_t j = optionalWord(*afterPiece, [&](std::size_t from) -> std::optional<std::size_t> {
    auto colour = wordAt(text, from, kColours);
    if (!colour) return std::nullopt;
    std::size_t end = from + colour->size();
    if (auto ending = wordAt(text, end, kColourEndings); ending && spaceAt(text, end + ending->size())) {
      end += ending->size();
    }
    return end;
  });
  j = optionalWord(j, [&](std::size_t from) -> std::optional<std::size_t> {
    auto word = wordAt(text, from, kPrepositions);
    return word ? std::optional<std::size_t>(from + word->size()) : std::nullopt;
  });
  // The square must end a word, so "e45" is rejected. The normal form keeps only piece and square,
  // so "Dame blanche en d1" and "dame d1" both give "dame d1".
  if (!squareAt(text, j) || !endsWord(text, j + 2)) return std::nullopt;
  return std::pair{std::string(*piece) + " " + std::string(text.substr(j, 2)), j + 2};
}

// "{square}[ ]-|–[ ]{square}" at `at`: the text as written, its two squares and its end.
struct MoveMention {
  std::string written;
  std::string squares;
  std::size_t end;
};

std::optional<MoveMention> moveMentionAt(Text text, std::size_t at) {
  if (!startsWord(text, at) || !squareAt(text, at)) return std::nullopt;
  std::size_t i = at + 2;
  // A single plain space is allowed on each side of the dash, no more.
  if (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && text[i] == '-') {
    i += 1;
  } else if (text.substr(i, 3) == "\xE2\x80\x93") {
    i += 3;
  } else {
    return std::nullopt;
  }
  if (i < text.size() && text[i] == ' ') ++i;
  if (!squareAt(text, i) || !endsWord(text, i + 2)) return std::nullopt;
  // `written` keeps the text as found, for the report; `squares` joins the two squares, so "e2 -
  // e4" and "e2-e4" both compare as "e2e4".
  return MoveMention{std::string(text.substr(at, i + 2 - at)),
                     std::string(text.substr(at, 2)) + std::string(text.substr(i, 2)), i + 2};
}

void addOnce(std::vector<std::string>& list, std::string item) {
  // A linear search keeps the lists in order of first appearance.
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(std::move(item));
}

}  // namespace

std::vector<std::string> findUngroundedMentions(std::string_view answer, std::string_view fen,
                                                const std::vector<AllowedMove>& allowed) {
  std::vector<std::string> pieces;
  std::vector<std::string> moves;
  auto pos = chess::tryPositionFromFen(fen);
  // An unreadable FEN yields no mentions at all.
  if (!pos) return pieces;

  std::set<std::string, std::less<>> knownPieces;
  std::set<std::string, std::less<>> knownMoves;
  for (chess::Square s = 0; s < 64; ++s) {
    if (auto piece = pos->pieceAt(s)) knownPieces.insert(std::string(pieceWord(piece->role)) + " " + chess::squareName(s));
  }
  for (const AllowedMove& move : allowed) {
    auto before = chess::tryPositionFromFen(move.fenBefore);
    // Moves whose position cannot be read, or whose UCI is shorter than four characters, add
    // nothing.
    if (!before || move.uci.size() < 4) continue;
    auto from = chess::parseSquare(std::string_view(move.uci).substr(0, 2));
    auto to = chess::parseSquare(std::string_view(move.uci).substr(2, 2));
    if (!from || !to) continue;
    auto piece = before->pieceAt(*from);
    if (!piece) continue;
    const std::string word(pieceWord(piece->role));
    knownPieces.insert(word + " " + chess::squareName(*from));
    // The moving piece is also known on its destination, under its role before the move, so a
    // promotion stays "pion" on the last rank. Only the first four UCI characters become the move
    // key, so a promotion letter is dropped.
    knownPieces.insert(word + " " + chess::squareName(*to));
    knownMoves.insert(move.uci.substr(0, 4));
  }

  // After lowering, "Tour H5" matches; the matchers look for lowercase text only.
  const std::string text = lowered(answer);
  for (std::size_t i = 0; i < text.size();) {
    if (auto found = pieceMentionAt(text, i)) {
      if (!knownPieces.contains(found->first)) addOnce(pieces, found->first);
      // The scan resumes after the whole mention, so its square is not matched again on its own.
      i = found->second;
    } else {
      ++i;
    }
  }
  for (std::size_t i = 0; i < text.size();) {
    if (auto found = moveMentionAt(text, i)) {
      if (!knownMoves.contains(found->squares)) addOnce(moves, found->written);
      i = found->end;
    } else {
      ++i;
    }
  }
  // Move mentions go after all piece mentions; addOnce also drops a move text equal to a piece
  // mention already in the list.
  for (auto& move : moves) addOnce(pieces, std::move(move));
  return pieces;
}

}  // namespace pawnforge::coach
