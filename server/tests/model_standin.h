// A language model's HTTP API on loopback for the coach's tests: each request is recorded and
// answered by the test's script (a status and a body), or left hanging to try time limits.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pawnforge::server::testing {

struct ModelCall {
  std::string target;
  std::string authorization;
  std::string body;
};

struct ModelAnswer {
  unsigned status = 200;  // 0: never answer (the connection stays open until the stand-in stops)
  std::string body;
};

class ModelStandIn {
 public:
  using Script = std::function<ModelAnswer(const ModelCall& call, int index)>;
  explicit ModelStandIn(Script script);
  ~ModelStandIn();
  std::string url() const;
  std::vector<ModelCall> calls() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// An Ollama /api/chat answer and an OpenAI-compatible /chat/completions answer holding `text`.
std::string ollamaAnswer(const std::string& text);
std::string openAiAnswer(const std::string& text);

}  // namespace pawnforge::server::testing
