// The bot's move choice, written as two pure steps around one engine request:
// planBotMove says what to ask the engine, finishBotMove turns its answer into the move.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analysis/evaluation.h"
#include "chess/random_source.h"
#include "chess/result.h"

namespace pawnforge::bots {

struct BotConfig {
  std::string engine = "maia2";
  int elo = 1200;
  bool adaptive = false;
  std::string playstyle = "human_balanced";
};

struct BotMoveRequest {
  std::string fen;
  std::vector<std::string> movesSan;
  BotConfig bot;
};

struct BotMove {
  std::string uci;
  std::string san;
  int evalCpWhite = 0;
  std::string source;  // "opening_book" or "style_engine"
  std::string flavorLine;
};

struct EngineAsk {
  std::string fen;
  int depth = 0;
  int multipv = 1;
};

struct BotPlan {
  EngineAsk ask;
  // Set when the book answered with a move legal here: the engine only evaluates it.
  std::optional<std::string> bookUci;
  std::optional<std::string> bookSan;
};

// Fails with the FEN messages, or "La partie est déjà terminée.". The book is consulted only
// when the moves lead from the standard initial position to `fen`.
Result<BotPlan, std::string> planBotMove(const BotMoveRequest& request, const UniformSource& random);

// Fails when the engine gave no usable candidate (the caller then asks elsewhere).
Result<BotMove, std::string> finishBotMove(const BotMoveRequest& request, const BotPlan& plan,
                                           const analysis::LineAnalysis& answer, const UniformSource& random);

// Both steps with a synchronous analyser (the CLI and the server).
using SyncLineAnalyser =
    std::function<Result<analysis::LineAnalysis, std::string>(const std::string& fen, int depth, int multipv)>;
Result<BotMove, std::string> chooseBotMove(const BotMoveRequest& request, const SyncLineAnalyser& analyser,
                                           const UniformSource& random);

}  // namespace pawnforge::bots
