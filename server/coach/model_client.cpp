/*
 * Sends one chat prompt to the configured model over HTTP and returns the reply text. The body and
 * path depend on the API: Ollama gets /api/chat with streaming and thinking off, and the
 * OpenAI-compatible API gets /chat/completions with a fixed temperature and an optional bearer
 * key. Transport errors map to 504 or 502 and non-2xx statuses to 502. A 2xx body without text at
 * the expected place gives an empty string.
 */
#include "server/coach/model_client.h"

#include <nlohmann/json.hpp>

#include "native/http_client.h"

namespace pawnforge::server {
namespace {

using Json = nlohmann::json;

std::string withoutSlash(std::string base) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The answer's text at a JSON pointer, or empty when the body has none there.
std::string textAt(const std::string& body, const char* pointer) {
  const Json json = Json::parse(body, nullptr, false);
  if (json.is_discarded()) return {};
  const Json::json_pointer at(pointer);
  // contains avoids the throw that at raises for a missing path; a value that is not a string,
  // such as null content, counts as empty.
  if (!json.contains(at) || !json.at(at).is_string()) return {};
  return trimmed(json.at(at).get<std::string>());
}

}  // namespace

Result<std::string, ModelFailure> askModel(const ModelConfig& config, const coach::CoachPrompt& prompt) {
  const Json messages = Json::array({{{"role", "system"}, {"content", prompt.system}}, {{"role", "user"}, {"content", prompt.user}}});
  native::HttpRequest request;
  request.method = "POST";
  request.headers = {{"Content-Type", "application/json"}};
  request.totalTimeout = config.timeout;
  // The connect wait is capped at 5 s but never exceeds the whole timeout: with 3000 ms, both are
  // 3000 ms.
  request.connectTimeout = std::min(config.timeout, std::chrono::milliseconds(5000));
  const bool ollama = config.api == ModelApi::Ollama;
  if (ollama) {
    request.url = withoutSlash(config.baseUrl) + "/api/chat";
    // With stream false the answer comes as one JSON body, which textAt needs in order to read
    // /message/content.
    request.body = Json{{"model", config.model}, {"stream", false}, {"think", false}, {"messages", messages}}.dump();
  } else {
    request.url = withoutSlash(config.baseUrl) + "/chat/completions";
    request.body = Json{{"model", config.model}, {"temperature", 0.4}, {"messages", messages}}.dump();
    if (!config.apiKey.empty()) request.headers.push_back({"Authorization", "Bearer " + config.apiKey});
  }
  auto response = native::httpFetch(request);
  if (!response) {
    // The client words an exceeded time limit "Délai dépassé : {url}"; anything else is a model out of reach.
    if (response.error().starts_with("Délai dépassé")) return fail(ModelFailure{504, "Le modèle du coach ne répond pas dans le temps imparti."});
    return fail(ModelFailure{502, "Le modèle du coach est injoignable."});
  }
  // Any status outside 200 to 299, redirects included, is reported with its number.
  if (response->status < 200 || response->status >= 300) {
    return fail(ModelFailure{502, "Le modèle du coach a répondu par une erreur (" + std::to_string(response->status) + ")."});
  }
  // A 2xx body that fails to parse is not an error here: it yields empty text, which
  // explainPosition asks again.
  return textAt(response->body, ollama ? "/message/content" : "/choices/0/message/content");
}

}  // namespace pawnforge::server
