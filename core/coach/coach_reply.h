// How a coach's reply is put together around the model's answer, the same for the page and the
// server: the question asked again after an ungrounded answer, the verified facts when the answer
// is still wrong (or there is no model), and the engine's advice that closes every reply.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "coach/coach_prompt.h"
#include "coach/grounding_check.h"

namespace pawnforge::coach {

// "{question}\n(Ta réponse précédente citait des éléments faux : a, b. Recommence sans eux.)"
std::string retryQuestion(std::string_view question, const std::vector<std::string>& mentions);

// "Voici ce qui est sûr dans cette position :" and one "• {fact}" line per fact.
std::string factsReply(const std::vector<std::string>& facts);

// `reply`, then an empty line and "Stockfish conseille : {bestMoveText}." when there is a best move.
std::string withEngineAdvice(std::string reply, const std::optional<std::string>& bestMoveText);

// The moves a request itself names from its position, which an answer may therefore mention: the
// best move and the engine's continuation as far as its moves are legal.
std::vector<AllowedMove> allowedMovesOf(const CoachRequest& request);

// The best move in words: the request's text, else its SAN described from the position.
std::optional<std::string> bestMoveWords(const CoachRequest& request);

}  // namespace pawnforge::coach
