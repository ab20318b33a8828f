/*
 * Checks the PGN reader. readPgnGames splits text into games, each holding tag pairs, the
 * main-line moves and, only on request, one comment slot per move. visitPgnGames hands each game
 * to a callback that can stop the reading. The helpers for castling tokens, suffix marks and UTF-8
 * repair are checked on their own. A group of large or malformed inputs checks that reading
 * finishes and keeps valid output.
 */
#include "chess/pgn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chess/utf8.h"

namespace pawnforge::chess {
namespace {

using Moves = std::vector<std::string>;

// name also becomes the gtest parameter name through the lambda at the end of the instantiation.
struct MainLineCase {
  const char* name;
  std::string pgn;
  Moves moves;
};

class PgnMainLine : public testing::TestWithParam<MainLineCase> {};

// Every movetext case must yield exactly one game.
TEST_P(PgnMainLine, ReadsTheMainLineMoves) {
  const auto games = readPgnGames(GetParam().pgn);
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].moves, GetParam().moves);
}

// Move numbers, ellipses, glyphs, evaluation signs, comments, escape lines, variations and "e.p."
// are dropped, whether loose or glued to the move. Check and mate signs stay. Castling written
// with zeros, small letters or dash variants becomes the letter form.
INSTANTIATE_TEST_SUITE_P(
    Movetext, PgnMainLine,
    testing::Values(
        MainLineCase{"Plain", "1. e4 e5 2. Nf3 *", {"e4", "e5", "Nf3"}},
        MainLineCase{"GluedMoveNumbers", "1.e4 e5 2.Nf3 2...Nc6", {"e4", "e5", "Nf3", "Nc6"}},
        MainLineCase{"BlackMoveNumber", "1... e5 2. Nf3", {"e5", "Nf3"}},
        MainLineCase{"LooseEllipsis", "1. e4 ... e5", {"e4", "e5"}},
        MainLineCase{"BraceComment", "1. e4 {a ) ( [comment] ; } e5", {"e4", "e5"}},
        MainLineCase{"SemicolonComment", "1. e4 ; Nf3 ignored {\n e5", {"e4", "e5"}},
        MainLineCase{"PercentEscapeLine", "%escaped Nf3\n1. e4\n%also escaped {\ne5", {"e4", "e5"}},
        MainLineCase{"NumericGlyphs", "1. e4 $1 e5 $14 $ 2. Nf3", {"e4", "e5", "Nf3"}},
        MainLineCase{"SymbolicGlyphs",
                     "1. e4 ! e5 ?! 2. Nf3 !! Nc6 ?? 3. Bb5 !? a6 ?",
                     {"e4", "e5", "Nf3", "Nc6", "Bb5", "a6"}},
        MainLineCase{"GluedGlyphs",
                     "1. e4! e5?? 2. Qh5!? Nc6 3. Qxf7+! Ke7",
                     {"e4", "e5", "Qh5", "Nc6", "Qxf7+", "Ke7"}},
        MainLineCase{"EvaluationSymbols", "1. e4 += e5 +/- 2. Nf3 \xE2\x88\x9E =", {"e4", "e5", "Nf3"}},
        MainLineCase{"CheckAndMateKept", "1. f3 e5 2. g4 Qh4#", {"f3", "e5", "g4", "Qh4#"}},
        MainLineCase{"EnPassantMark",
                     "1. e4 a6 2. e5 d5 3. exd6 e.p. c6 4. a3 exd6e.p.",
                     {"e4", "a6", "e5", "d5", "exd6", "c6", "a3", "exd6"}},
        MainLineCase{
            "Variations", "1. e4 (1. d4 d5 (1... Nf6 2. c4)) 1... e5 (1... c5) 2. Nf3", {"e4", "e5", "Nf3"}},
        MainLineCase{"ResultInsideVariationIgnored", "1. e4 (1. d4 1-0 *) e5 *", {"e4", "e5"}},
        MainLineCase{"StrayClosingParenthesis", "1. e4 ) e5 ] } 2. Nf3", {"e4", "e5", "Nf3"}},
        MainLineCase{"CastlingWithZeros", "1. 0-0 0-0-0+ 2. 0-0#", {"O-O", "O-O-O+", "O-O#"}},
        MainLineCase{"CastlingLowerCase", "1. o-o o-o-o 2.o-o", {"O-O", "O-O-O", "O-O"}},
        MainLineCase{"CastlingGluedNumber", "12.0-0 12...O-O-O!?", {"O-O", "O-O-O"}},
        MainLineCase{"CastlingEnDash", "1. O\xE2\x80\x93O O\xE2\x80\x93O\xE2\x80\x93O", {"O-O", "O-O-O"}},
        MainLineCase{"CastlingEmDash",
                     "1. 0\xE2\x80\x94"
                     "0 o\xE2\x80\x94o\xE2\x80\x94o+",
                     {"O-O", "O-O-O+"}},
        // Not castling: kept as written so that replaying stops there instead of skipping a move.
        MainLineCase{"MalformedCastlingKept", "1. 0-0x e5", {"0-0x", "e5"}},
        MainLineCase{"NullMoveKept", "1. e4 -- 2. d4", {"e4", "--", "d4"}},
        MainLineCase{"NulBytesSeparate", std::string("1. e4\0e5\0\0 2. Nf3", 17), {"e4", "e5", "Nf3"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Escaped quotes and backslashes are decoded, spaces around the value are allowed, a tag without
// quotes is dropped, and an unterminated value ends at its line and is kept. Tags keep their
// order, and tag() gives null for a name that is absent.
TEST(PgnReader, ReadsTagPairsWithEscapesInOrder) {
  const auto games = readPgnGames(
      "[Event \"A \\\"quoted\\\" \\\\ name\"]\n"
      "[Site  \"Lyon\" ]\n"
      "[Broken no quotes]\n"
      "[Round \"unterminated\n"
      "[FEN \"8/8/8/8/8/8/8/8 w - - 0 1\"]\n\n"
      "1. e4 *");
  ASSERT_EQ(games.size(), 1u);
  const std::vector<std::pair<std::string, std::string>> expected{{"Event", "A \"quoted\" \\ name"},
                                                                  {"Site", "Lyon"},
                                                                  {"Round", "unterminated"},
                                                                  {"FEN", "8/8/8/8/8/8/8/8 w - - 0 1"}};
  EXPECT_EQ(games[0].tags, expected);
  ASSERT_NE(games[0].tag("Site"), nullptr);
  EXPECT_EQ(*games[0].tag("Site"), "Lyon");
  EXPECT_EQ(games[0].tag("White"), nullptr);
  EXPECT_EQ(games[0].moves, Moves{"e4"});
}

// A result token ends a game, and so does a tag that follows moves even without a result. Unclosed
// variations are left behind at the next tag. Moves with no tags after "0-1" form a game of their
// own.
TEST(PgnReader, SplitsGamesOnResultsAndOnTagsAfterMoves) {
  const auto games = readPgnGames(
      "[Event \"one\"]\n1. e4 e5 1-0\n"
      "[Event \"two\"]\n1. d4 d5\n"                  // no result token
      "[Event \"three\"]\n1. c4 (1. Nf3 (1. g3\n\n"  // variations never closed
      "[Event \"four\"]\n1. b3 0-1\n"
      "1. a3 1/2-1/2 1. h3 *");
  ASSERT_EQ(games.size(), 6u);
  EXPECT_EQ(*games[0].tag("Event"), "one");
  EXPECT_EQ(games[0].moves, (Moves{"e4", "e5"}));
  EXPECT_EQ(games[1].moves, (Moves{"d4", "d5"}));
  EXPECT_EQ(games[2].moves, Moves{"c4"});
  EXPECT_EQ(*games[3].tag("Event"), "four");
  EXPECT_EQ(games[3].moves, Moves{"b3"});
  EXPECT_TRUE(games[4].tags.empty());
  EXPECT_EQ(games[4].moves, Moves{"a3"});
  EXPECT_EQ(games[5].moves, Moves{"h3"});
}

// Whitespace and comments alone make no game; a result alone makes one game with no moves.
TEST(PgnReader, ResultAloneIsAGameAndBlankTextIsNone) {
  EXPECT_TRUE(readPgnGames("").empty());
  EXPECT_TRUE(readPgnGames(" \n\t{only a comment} ; and this\n").empty());
  const auto games = readPgnGames("*");
  ASSERT_EQ(games.size(), 1u);
  EXPECT_TRUE(games[0].moves.empty());
}

// A limit of 0 means no limit. visitPgnGames stops once the callback returns false, which here
// happens after the second game, so the third is never delivered.
TEST(PgnReader, StopsAfterMaxGames) {
  const std::string text = "1. e4 *\n1. d4 *\n1. c4 *\n";
  EXPECT_EQ(readPgnGames(text, 0).size(), 3u);
  const auto two = readPgnGames(text, 2);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[1].moves, Moves{"d4"});
  EXPECT_EQ(readPgnGames(text, 1).size(), 1u);

  std::vector<std::string> firstMoves;
  visitPgnGames(text, [&](PgnGame&& game) {
    firstMoves.push_back(game.moves.at(0));
    return firstMoves.size() < 2;
  });
  EXPECT_EQ(firstMoves, (Moves{"e4", "d4"}));
}

TEST(PgnReader, OutputIsValidUtf8) {
  // A valid two-byte sequence stays as it is. Every byte that does not fit is replaced, in tag
  // values and in moves alike.
  const auto games = readPgnGames("[Event \"caf\xC3\xA9 \xFF\xFE\"]\n1. e4\xC3 e5\x80 *");
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(*games[0].tag("Event"), "caf\xC3\xA9 \xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(games[0].moves, (Moves{"e4\xEF\xBF\xBD", "e5\xEF\xBF\xBD"}));
}

// With PgnComments::Keep, comments[i] holds the text after move i. Text before the first move and
// text inside a variation are dropped. Adjacent comments are joined with a space. A comment after
// a glyph still belongs to the move before it. Five moves give five slots, and Nc6 has an empty
// one.
TEST(PgnReader, KeepsMainLineCommentsAfterTheirMoves) {
  const auto games = readPgnGames(
      "[Event \"clocks\"]\n{before any move} 1. e4 {[%clk 0:02:59.9]} 1... e5 { [%clk 0:02:58] } "
      "2. Nf3 (2. Nc3 {in a variation}) {first} {second} 2... Nc6 3. Bb5 $1 {after a glyph} *\n"
      "1. d4 d5 *",
      0, PgnComments::Keep);
  ASSERT_EQ(games.size(), 2u);
  const std::vector<std::string> expected{"[%clk 0:02:59.9]", "[%clk 0:02:58]", "first second", "", "after a glyph"};
  EXPECT_EQ(games[0].comments, expected);
  // commentAfter takes a zero-based move index and gives an empty string for a move without a
  // comment or an index past the end, such as 99.
  EXPECT_EQ(games[0].commentAfter(2), "first second");
  EXPECT_EQ(games[0].commentAfter(3), "");
  EXPECT_EQ(games[0].commentAfter(99), "");
  // A game without comments costs nothing for them.
  EXPECT_TRUE(games[1].comments.empty());
  // A comment after the last move is padded to the moves' length; an unterminated one runs to the end.
  const auto open = readPgnGames("1. e4 e5 2. Nf3 {unterminated", 0, PgnComments::Keep);
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].comments, (std::vector<std::string>{"", "", "unterminated"}));
  // Readers that do not ask for them get none.
  EXPECT_TRUE(readPgnGames("1. e4 {[%clk 0:03:00]} *")[0].comments.empty());
}

// Hostile input: each must finish (the reader is one linear pass) and keep what it can.
TEST(PgnReaderHostile, HundredThousandNestedVariations) {
  // 100000 open parentheses put every later move into a variation, so only e4 stays in the main
  // line.
  std::string text = "[Event \"deep\"]\n1. e4 ";
  text.append(100000, '(');
  text += "1. d4 e5";
  const auto games = readPgnGames(text + " *");
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].moves, Moves{"e4"});

  // Closing all 100000 levels returns to the main line, so e5 is read as the second main-line
  // move.
  text.append(100000, ')');
  text += " e5 *";
  const auto closed = readPgnGames(text);
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0].moves, (Moves{"e4", "e5"}));
}

TEST(PgnReaderHostile, FiftyMegabyteComment) {
  // 50u << 20 is 52,428,800 bytes, and commentAfter(0) returns all of them.
  const std::string comment(50u << 20, 'x');
  const auto games = readPgnGames("1. e4 {" + comment + "} e5 *", 0, PgnComments::Keep);
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].moves, (Moves{"e4", "e5"}));
  EXPECT_EQ(games[0].commentAfter(0).size(), comment.size());

  // Without Keep, the open comment runs to the end of the text and the game is still returned with
  // the move before it.
  const auto unterminated = readPgnGames("1. e4 {" + comment);
  ASSERT_EQ(unterminated.size(), 1u);
  EXPECT_EQ(unterminated[0].moves, Moves{"e4"});
}

// Knights go out and back in a four-move cycle, with a move number before every even ply. Ply
// 19999 gives 19999 % 4 = 3, which is "Ng8".
TEST(PgnReaderHostile, TwentyThousandPlyGame) {
  const char* cycle[] = {"Nf3", "Nf6", "Ng1", "Ng8"};
  std::string text;
  for (int ply = 0; ply < 20000; ++ply) {
    if (ply % 2 == 0) text += std::to_string(ply / 2 + 1) + ". ";
    text += cycle[ply % 4];
    text += ' ';
  }
  const auto games = readPgnGames(text + "*");
  ASSERT_EQ(games.size(), 1u);
  ASSERT_EQ(games[0].moves.size(), 20000u);
  EXPECT_EQ(games[0].moves[19999], "Ng8");
}

// Multiplying by a prime and XORing with i >> 3 gives 65536 fixed bytes, so a failure can be
// repeated. Every output string must be unchanged by toValidUtf8, and comments must be absent or
// one per move.
TEST(PgnReaderHostile, BinaryJunkNeverCrashes) {
  std::string junk;
  for (int i = 0; i < 1 << 16; ++i) junk.push_back(static_cast<char>((i * 7919) ^ (i >> 3)));
  const auto games = readPgnGames(junk, 0, PgnComments::Keep);
  for (const auto& game : games) {
    for (const auto& move : game.moves) EXPECT_EQ(toValidUtf8(move), move);
    for (const auto& [name, value] : game.tags) EXPECT_EQ(toValidUtf8(value), value);
    for (const auto& comment : game.comments) EXPECT_EQ(toValidUtf8(comment), comment);
    EXPECT_TRUE(game.comments.empty() || game.comments.size() == game.moves.size());
  }
}

// Only the two- and three-part castling shapes, with an optional suffix, are rewritten. Four
// parts, no dashes or any other move come back unchanged.
TEST(CastlingToken, NormalisesOnlyCastling) {
  EXPECT_EQ(normalizeCastlingToken("0-0"), "O-O");
  EXPECT_EQ(normalizeCastlingToken("o-o-o#"), "O-O-O#");
  EXPECT_EQ(normalizeCastlingToken("O-O-O-O"), "O-O-O-O");
  EXPECT_EQ(normalizeCastlingToken("00"), "00");
  EXPECT_EQ(normalizeCastlingToken("Nf3"), "Nf3");
}

// Only trailing ! and ? are removed; +, # and a promotion survive, and a token made only of marks
// becomes empty.
TEST(SuffixAnnotations, DropsOnlyExclamationAndQuestionMarks) {
  EXPECT_EQ(withoutSuffixAnnotations("Nf3!?"), "Nf3");
  EXPECT_EQ(withoutSuffixAnnotations("Qh5+!"), "Qh5+");
  EXPECT_EQ(withoutSuffixAnnotations("Qxf7#!!"), "Qxf7#");
  EXPECT_EQ(withoutSuffixAnnotations("e8=Q+"), "e8=Q+");
  EXPECT_EQ(withoutSuffixAnnotations("!?"), "");
}

// Every byte that is not part of a valid sequence is replaced on its own: two for the overlong
// pair, three for the surrogate, four above the limit. An embedded NUL, built with an explicit
// length of 3, passes through.
TEST(Utf8, ReplacesEachInvalidByte) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},                                // é kept
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},                                  // 4-byte sequence kept
      {"a\x80z", "a\xEF\xBF\xBDz"},                                              // lone continuation byte
      {"ab\xC3", "ab\xEF\xBF\xBD"},                                              // truncated at the end
      {"\xC0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},                                  // overlong NUL
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                  // surrogate
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(toValidUtf8(input), expected) << input;
}

}  // namespace
}  // namespace pawnforge::chess
