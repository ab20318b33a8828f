/*
 * Answers one coach request body: it parses and checks the request, reads the position from its
 * FEN, then either words the verified facts directly or asks the configured model up to two times.
 * A model answer is kept only when findUngroundedMentions finds nothing in it. Otherwise the
 * question is reworded with the wrong mentions and asked again, and after two attempts the facts
 * reply stands in. A model transport failure returns at once with the model's status.
 */
#include "server/coach/coach_service.h"

#include "chess/rules.h"
#include "coach/coach_reply.h"
#include "coach/grounding_check.h"
#include "coach/position_facts.h"
#include "json/coach_json.h"

namespace pawnforge::server {
namespace {

constexpr const char* kProvider = "server_asus";
constexpr const char* kFactsModel = "faits-verifies";

CoachReply failure(unsigned status, const std::string& message) { return {status, records::Json{{"error", message}}}; }

CoachReply answer(const std::string& model, const std::string& explanation) {
  return {200, records::Json{{"provider", kProvider}, {"model", model}, {"explanation", explanation}}};
}

}  // namespace

CoachReply explainPosition(const std::optional<ModelConfig>& model, const std::string& body) {
  // With exceptions turned off, parse yields a discarded value on bad JSON instead of throwing.
  const records::Json json = records::Json::parse(body, nullptr, false);
  if (json.is_discarded()) return failure(400, "JSON invalide");
  auto request = records::coachRequestFromJson(json);
  if (!request) return failure(400, request.error());
  auto position = chess::positionFromFen(request->fen);
  if (!position) return failure(400, position.error());

  // Without a stated colour, the facts are for the side to move.
  const chess::Color player = request->playerColor.value_or(position->turn());
  // Facts sent by the caller are used as they are; only an empty list is computed here.
  const std::vector<std::string> facts =
      request->facts.empty() ? coach::positionFacts(request->fen, player) : request->facts;
  // A caller that sends the best move in words adds the advice itself; otherwise it is named here.
  const auto advice = request->bestMoveText ? std::nullopt : coach::bestMoveWords(*request);

  if (!model) return answer(kFactsModel, coach::withEngineAdvice(coach::factsReply(facts), advice));

  const auto allowed = coach::allowedMovesOf(*request);
  coach::CoachRequest asked = *request;
  // With two attempts, an empty or ungrounded second answer also falls back to the facts.
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto text = askModel(*model, coach::buildCoachPrompt(asked));
    if (!text) return failure(text.error().status, text.error().message);
    // An empty answer is asked again as it was; one naming what is not there, with the list.
    if (text->empty()) continue;
    const auto wrong = coach::findUngroundedMentions(*text, request->fen, allowed);
    if (wrong.empty()) return answer(model->model, coach::withEngineAdvice(*text, advice));
    // The retry is built from the original question, not from the previous retry, so wrong
    // mentions do not pile up.
    asked.question = coach::retryQuestion(request->question.value_or(""), wrong);
  }
  return answer(model->model, coach::withEngineAdvice(coach::factsReply(facts), advice));
}

}  // namespace pawnforge::server
