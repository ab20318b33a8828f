// The check of a coach's answer against the position: every piece-on-square and
// square-to-square mention that neither the board nor the moves put before the model support.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pawnforge::coach {

// A move the coach itself put before the model, which the answer may therefore name.
struct AllowedMove {
  std::string fenBefore;
  std::string uci;
};

// The unsupported mentions, each once: piece mentions ("tour h5") in order of appearance, then
// move mentions as written ("e2-e4"). None when the FEN is not a legal position.
std::vector<std::string> findUngroundedMentions(std::string_view answer, std::string_view fen,
                                                const std::vector<AllowedMove>& allowed);

}  // namespace pawnforge::coach
