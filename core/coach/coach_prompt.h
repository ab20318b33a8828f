// The context of one question to the coach and the two texts a language model receives for it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "chess/types.h"

namespace pawnforge::coach {

struct ChatMessage {
  std::string role;  // "player" or "coach"
  std::string text;
};

struct CoachRequest {
  std::string fen;
  std::optional<std::string> lastMoveSan;
  std::optional<std::string> bestMoveSan;
  std::vector<std::string> pvSan;
  std::optional<std::string> openingName;
  std::optional<double> evalCp;
  std::optional<std::string> classification;
  std::optional<std::string> question;
  std::optional<std::string> boardText;
  std::vector<std::string> facts;
  std::vector<std::string> planText;
  std::optional<std::string> bestMoveText;
  std::optional<std::string> lastMoveText;
  std::optional<chess::Color> playerColor;
  std::vector<ChatMessage> history;
  std::optional<int> hintLevel;
};

struct CoachPrompt {
  std::string system;
  std::string user;
};

// The system text (the coach's rules, and the hint mode for levels 1 and 2) and the user text
// (the position, the engine's verdict and line, the verified facts, the conversation, the question).
CoachPrompt buildCoachPrompt(const CoachRequest& request);

// `evalCp` in pawns with two decimals, as the prompt and the engine-only answer write it ("0.35").
std::string pawnsText(double evalCp);

}  // namespace pawnforge::coach
