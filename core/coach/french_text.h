// French words for evaluations and moves, review comments and French piece letters. Every
// sentence is built by these rules only; no language model is involved.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pawnforge::coach {

// "position équilibrée", "léger avantage aux Blancs", "mat en 3 pour les Noirs", "échec et mat"…
std::string evalWords(int centipawnsWhite, std::optional<int> mateWhite);

// "Le cavalier g1 va en f3"; the UCI text unchanged when the move cannot be described.
std::string describeMove(std::string_view fen, std::string_view uci);

struct ReviewCommentInput {
  std::string classification;
  bool isEngineBest = false;
  std::string bestText;
  int evalBeforeWhiteCp = 0;
  std::optional<int> mateBefore;
  int evalAfterWhiteCp = 0;
  std::optional<int> mateAfter;
};

// One or two sentences; empty for an unknown verdict.
std::string reviewComment(const ReviewCommentInput& input);

// K→R, Q→D, R→T, B→F, N→C anywhere in the SAN.
std::string toFrenchNotation(std::string_view san);

// First character in upper case (ASCII and Latin-1 letters such as é → É).
std::string capitalise(std::string_view text);
std::string lowerFirst(std::string_view text);

}  // namespace pawnforge::coach
