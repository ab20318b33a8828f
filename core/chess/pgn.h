// Streaming PGN reader: tag pairs and the main line's SAN moves of each game.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pawnforge::chess {

struct PgnGame {
  std::vector<std::pair<std::string, std::string>> tags;  // in order of appearance
  // Main line SAN as written, except: castling normalised to O-O / O-O-O and move suffix
  // annotations (!, ?, !!, !?, ?!, ??) removed; check marks are kept.
  std::vector<std::string> moves;
  // With PgnComments::Keep, the main line's brace comments: comments[i] follows moves[i] (several
  // joined by a space). Empty when the game has none (or they were skipped); otherwise as long
  // as `moves`, "" after a move without comment.
  std::vector<std::string> comments;
  const std::string* tag(std::string_view name) const;
  // The comment after moves[index], "" when there is none.
  std::string_view commentAfter(std::size_t index) const;
};

// Comments cost a copy each, so only readers that use them ask for them.
enum class PgnComments { Skip, Keep };

// Reads every game. `maxGames` bounds the work (0 = no bound): the reader stops after that many.
// Never fails: whatever cannot be read is skipped. Runs in one pass, in time and memory linear in
// the text, whatever the nesting of variations. Tag values and moves come out as valid UTF-8.
std::vector<PgnGame> readPgnGames(std::string_view text, std::size_t maxGames = 0,
                                  PgnComments comments = PgnComments::Skip);

// The same reader handing each game over as soon as it ends, so that a large database needs
// memory for one game only. `onGame` answers false to stop reading.
void visitPgnGames(std::string_view text, const std::function<bool(PgnGame&&)>& onGame,
                   PgnComments comments = PgnComments::Skip);

// Drops the move suffix annotations ! and ? from the trailing run of marks, keeping + and #:
// "Nf3!?" → "Nf3", "Qh5+!" → "Qh5+".
std::string withoutSuffixAnnotations(std::string_view san);

// A castling token written with zeros, a lower-case o, or en/em dashes, brought to O-O / O-O-O
// (a trailing + or # is kept); any other text comes back unchanged.
std::string normalizeCastlingToken(std::string_view token);

}  // namespace pawnforge::chess
