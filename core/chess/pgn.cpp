// One forward pass over the text with a handful of state variables: no recursion and no
// backtracking, so nesting depth, comment size and game length only cost linear time.
#include "chess/pgn.h"

#include <array>
#include <cstring>
#include <optional>

#include "chess/utf8.h"

namespace pawnforge::chess {

const std::string* PgnGame::tag(std::string_view name) const {
  for (const auto& [key, value] : tags) {
    if (key == name) return &value;
  }
  return nullptr;
}

std::string_view PgnGame::commentAfter(std::size_t index) const {
  return index < comments.size() ? std::string_view(comments[index]) : std::string_view();
}

namespace {

enum CharClass : std::uint8_t { kSymbol = 0, kSpace, kDelimiter };

// NUL and other control bytes count as white space so that binary junk cannot glue tokens.
constexpr std::array<std::uint8_t, 256> kCharClass = [] {
  std::array<std::uint8_t, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = kSpace;
  table[' '] = kSpace;
  table[0x7F] = kSpace;
  for (char c : std::string_view("{}()[];$\"*<>")) table[static_cast<unsigned char>(c)] = kDelimiter;
  return table;
}();

bool isSpace(char c) { return kCharClass[static_cast<unsigned char>(c)] == kSpace; }
bool isSymbol(char c) { return kCharClass[static_cast<unsigned char>(c)] == kSymbol; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiAlnum(char c) { return isDigit(c) || isAsciiLetter(c); }

bool isResultToken(std::string_view token) {
  return token == "1-0" || token == "0-1" || token == "1/2-1/2" || token == "\xC2\xBD-\xC2\xBD";
}

// A castling "O" (O, o or zero) at `pos`.
bool isCastlingO(std::string_view s, std::size_t pos) {
  return pos < s.size() && (s[pos] == 'O' || s[pos] == 'o' || s[pos] == '0');
}

// Length of a dash (ASCII hyphen, en dash or em dash in UTF-8) at `pos`, else 0.
std::size_t dashLength(std::string_view s, std::size_t pos) {
  if (pos < s.size() && s[pos] == '-') return 1;
  if (s.substr(pos, 3) == "\xE2\x80\x93" || s.substr(pos, 3) == "\xE2\x80\x94") return 3;
  return 0;
}

std::optional<std::string> castlingFromToken(std::string_view token) {
  std::size_t pos = 0;
  int letters = 0;
  if (!isCastlingO(token, pos)) return std::nullopt;
  ++pos;
  letters = 1;
  while (letters < 3) {
    std::size_t dash = dashLength(token, pos);
    if (dash == 0 || !isCastlingO(token, pos + dash)) break;
    pos += dash + 1;
    ++letters;
  }
  if (letters < 2) return std::nullopt;
  std::string_view rest = token.substr(pos);
  for (char c : rest) {
    if (c != '+' && c != '#' && c != '!' && c != '?') return std::nullopt;
  }
  return withoutSuffixAnnotations(std::string(letters == 2 ? "O-O" : "O-O-O") + std::string(rest));
}

class PgnReader {
 public:
  PgnReader(std::string_view text, const std::function<bool(PgnGame&&)>& onGame, PgnComments comments)
      : text_(text), onGame_(onGame), keepComments_(comments == PgnComments::Keep) {}

  void run() {
    while (pos_ < text_.size() && !stopped_) step();
    if (!stopped_) finishGame();
  }

 private:
  bool atLineStart() const { return pos_ == 0 || text_[pos_ - 1] == '\n' || text_[pos_ - 1] == '\r'; }

  void step() {
    const char c = text_[pos_];
    if (isSpace(c)) {
      ++pos_;
      return;
    }
    if (c == '%' && atLineStart()) {
      skipPast('\n');
      return;
    }
    switch (c) {
      case ';':
        skipPast('\n');
        return;
      case '{':
        readComment();
        return;
      case '(':
        startMovetext();
        ++depth_;
        ++pos_;
        return;
      case ')':
        if (depth_ > 0) --depth_;
        ++pos_;
        return;
      case '[':
        // A tag after the move text starts the next game, even one whose variations never closed.
        if (inMovetext_) finishGame();
        readTag();
        return;
      case '$':
        ++pos_;
        while (pos_ < text_.size() && isDigit(text_[pos_])) ++pos_;
        return;
      case '*':
        ++pos_;
        startMovetext();
        if (depth_ == 0) endGameOnResult();
        return;
      default:
        break;
    }
    if (!isSymbol(c)) {  // a stray delimiter: } ] " < >
      ++pos_;
      return;
    }
    const std::size_t start = pos_;
    while (pos_ < text_.size() && isSymbol(text_[pos_])) ++pos_;
    handleToken(text_.substr(start, pos_ - start));
  }

  void skipPast(char terminator) {
    const void* found = std::memchr(text_.data() + pos_, terminator, text_.size() - pos_);
    pos_ = found == nullptr ? text_.size()
                            : static_cast<std::size_t>(static_cast<const char*>(found) - text_.data()) + 1;
  }

  // {text}: kept when it follows a main-line move, skipped elsewhere (before the first move, in
  // variations, in the tag section). Unterminated, it runs to the end of the text.
  void readComment() {
    const std::size_t start = pos_ + 1;
    skipPast('}');
    if (!keepComments_ || depth_ > 0 || game_.moves.empty()) return;
    const std::size_t end = pos_ > start && text_[pos_ - 1] == '}' ? pos_ - 1 : text_.size();
    std::string_view body = text_.substr(start, end - start);
    while (!body.empty() && isSpace(body.front())) body.remove_prefix(1);
    while (!body.empty() && isSpace(body.back())) body.remove_suffix(1);
    if (body.empty()) return;
    game_.comments.resize(game_.moves.size());
    std::string& comment = game_.comments.back();
    if (!comment.empty()) comment.push_back(' ');
    comment += isAscii(body) ? std::string(body) : toValidUtf8(body);
  }

  void skipBlanksOnLine() {
    while (pos_ < text_.size() && text_[pos_] != '\n' && isSpace(text_[pos_])) ++pos_;
  }

  // [Name "value"]; a malformed pair is skipped up to its ] or the end of its line.
  void readTag() {
    ++pos_;
    skipBlanksOnLine();
    const std::size_t nameStart = pos_;
    while (pos_ < text_.size() && isSymbol(text_[pos_])) ++pos_;
    std::string_view name = text_.substr(nameStart, pos_ - nameStart);
    skipBlanksOnLine();
    std::optional<std::string> value;
    if (pos_ < text_.size() && text_[pos_] == '"') value = readQuoted();
    while (pos_ < text_.size() && text_[pos_] != ']' && text_[pos_] != '\n') ++pos_;
    if (pos_ < text_.size() && text_[pos_] == ']') ++pos_;
    if (name.empty() || !value) return;
    started_ = true;
    game_.tags.emplace_back(toValidUtf8(name), toValidUtf8(*value));
  }

  // A quoted string with \" and \\ escapes; ends at the closing quote or, unterminated, at the
  // end of the line.
  std::string readQuoted() {
    ++pos_;
    std::string value;
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == '"') {
        ++pos_;
        break;
      }
      if (c == '\n') break;
      if (c == '\\' && pos_ + 1 < text_.size() && (text_[pos_ + 1] == '"' || text_[pos_ + 1] == '\\')) {
        value.push_back(text_[pos_ + 1]);
        pos_ += 2;
        continue;
      }
      value.push_back(c);
      ++pos_;
    }
    return value;
  }

  void startMovetext() {
    started_ = true;
    inMovetext_ = true;
  }

  void handleToken(std::string_view token) {
    startMovetext();
    if (depth_ > 0) return;  // inside a variation: not the main line
    if (isResultToken(token)) {
      endGameOnResult();
      return;
    }
    // Move number: digits, then dots, possibly glued to the move (12.e4, 12...e5).
    if (isDigit(token[0])) {
      std::size_t digits = 0;
      while (digits < token.size() && isDigit(token[digits])) ++digits;
      if (digits == token.size()) return;
      if (token[digits] == '.') {
        while (digits < token.size() && token[digits] == '.') ++digits;
        token.remove_prefix(digits);
        if (token.empty()) return;
      }
    }
    if (auto castling = castlingFromToken(token)) {
      game_.moves.push_back(std::move(*castling));
      return;
    }
    if (token == "e.p." || token == "ep") return;
    if (token == "--") {  // a null move: kept so that replaying the main line stops there
      game_.moves.emplace_back(token);
      return;
    }
    bool hasAlnum = false;
    for (char c : token) hasAlnum = hasAlnum || isAsciiAlnum(c);
    if (!hasAlnum) return;  // an annotation symbol: !, ?!, +-, =, ∞ …
    if (token.size() > 4 && token.substr(token.size() - 4) == "e.p.") token.remove_suffix(4);
    std::string move = withoutSuffixAnnotations(token);
    if (!isAscii(move)) move = toValidUtf8(move);
    game_.moves.push_back(std::move(move));
  }

  void endGameOnResult() {
    started_ = true;
    finishGame();
  }

  void finishGame() {
    if (!game_.comments.empty()) game_.comments.resize(game_.moves.size());
    if (started_ && !onGame_(std::move(game_))) stopped_ = true;
    game_ = PgnGame{};
    started_ = false;
    inMovetext_ = false;
    depth_ = 0;
  }

  std::string_view text_;
  const std::function<bool(PgnGame&&)>& onGame_;
  bool keepComments_;
  bool stopped_ = false;
  std::size_t pos_ = 0;
  PgnGame game_;
  bool started_ = false;     // the current game has a tag, a move or a result
  bool inMovetext_ = false;  // the current game's tag section is over
  std::size_t depth_ = 0;    // open variations
};

}  // namespace

std::string withoutSuffixAnnotations(std::string_view san) {
  auto isMark = [](char c) { return c == '+' || c == '#' || c == '!' || c == '?'; };
  std::size_t end = san.size();
  while (end > 0 && isMark(san[end - 1])) --end;
  std::string out(san.substr(0, end));
  for (char c : san.substr(end)) {
    if (c == '+' || c == '#') out.push_back(c);
  }
  return out;
}

std::string normalizeCastlingToken(std::string_view token) {
  if (auto castling = castlingFromToken(token)) return *castling;
  return std::string(token);
}

void visitPgnGames(std::string_view text, const std::function<bool(PgnGame&&)>& onGame, PgnComments comments) {
  PgnReader(text, onGame, comments).run();
}

std::vector<PgnGame> readPgnGames(std::string_view text, std::size_t maxGames, PgnComments comments) {
  std::vector<PgnGame> games;
  visitPgnGames(
      text,
      [&](PgnGame&& game) {
        games.push_back(std::move(game));
        return maxGames == 0 || games.size() < maxGames;
      },
      comments);
  return games;
}

}  // namespace pawnforge::chess
