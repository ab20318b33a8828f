// A language model reached over HTTP, in either of the two chat APIs the coach speaks: Ollama's
// /api/chat and the OpenAI-compatible /chat/completions.
#pragma once

#include <chrono>
#include <string>

#include "chess/result.h"
#include "coach/coach_prompt.h"

namespace pawnforge::server {

enum class ModelApi { Ollama, OpenAi };

struct ModelConfig {
  ModelApi api = ModelApi::Ollama;
  std::string baseUrl;  // without the API's path; a trailing slash is ignored
  std::string model;
  std::string apiKey;   // sent as a Bearer token to the OpenAI-compatible API when not empty
  std::chrono::milliseconds timeout{30000};
};

struct ModelFailure {
  unsigned status = 502;  // the status the server answers with: 502, or 504 when the model was too slow
  std::string message;    // French
};

// The model's answer to the prompt, trimmed; an empty text when it answered nothing.
Result<std::string, ModelFailure> askModel(const ModelConfig& config, const coach::CoachPrompt& prompt);

}  // namespace pawnforge::server
