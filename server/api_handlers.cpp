#include "server/api_handlers.h"

#include <random>

#include "analysis/evaluation.h"
#include "analysis/review.h"
#include "bots/bot_move.h"
#include "library/settings_rules.h"
#include "native/review_runner.h"
#include "server/api_error.h"
#include "server/api_validation.h"

namespace pawnforge::server {

namespace {

// The platform's ordinary random source, one generator per thread.
double uniform() {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  thread_local std::uniform_real_distribution<double> distribution(0.0, 1.0);
  return distribution(generator);
}

unsigned statusForEngineError(const std::string& error) {
  if (error == native::kQueueFull) return 503;
  if (error == native::kInvalidFen) return 400;
  return 502;
}

void replyError(const JsonReply& reply, unsigned status, const std::string& message) {
  reply(status, errorBody(message));
}

// Queues `job`; a full queue is answered at once with 503. Whatever happens in the job, the
// client gets an answer (a connection waiting on a job has no timer of its own).
void queue(EngineService& engines, const JsonReply& reply, std::function<void()> job) {
  auto guarded = [reply, job = std::move(job)] {
    try {
      job();
    } catch (const std::exception&) {
      replyError(reply, 500, kInternalError);
    }
  };
  if (!engines.submit(std::move(guarded))) replyError(reply, 503, std::string(native::kQueueFull));
}

}  // namespace

records::Json errorBody(const std::string& message) { return records::Json{{"error", message}}; }

records::Json healthBody(const EngineService& engines) {
  return records::Json{{"status", "ok"}, {"version", std::string(library::kAppVersion)}, {"engines", engines.engines()},
                       {"queue", engines.queued()}};
}

void handleAnalyze(EngineService& engines, const std::string& body, JsonReply reply) {
  auto request = readAnalysisRequest(body);
  if (!request) return replyError(reply, request.error().status, request.error().message);
  queue(engines, reply, [&engines, request = std::move(*request), reply] {
    auto lines = engines.analyze(request.fen, request.depth, request.multipv);
    if (!lines) return replyError(reply, statusForEngineError(lines.error()), lines.error());
    auto parsed = analysis::parseUciInfoLines(request.fen, *lines);
    if (!parsed) return replyError(reply, 502, parsed.error());
    reply(200, records::toJson(analysis::assembleAnalysis(request, *parsed)));
  });
}

void handleBotMove(EngineService& engines, const std::string& body, JsonReply reply) {
  auto request = readBotMoveRequest(body);
  if (!request) return replyError(reply, request.error().status, request.error().message);
  // Planning needs no engine: a finished game is refused before anything is queued.
  auto plan = bots::planBotMove(*request, uniform);
  if (!plan) return replyError(reply, 422, plan.error());
  queue(engines, reply, [&engines, request = std::move(*request), plan = std::move(*plan), reply] {
    auto lines = engines.analyze(plan.ask.fen, plan.ask.depth, plan.ask.multipv);
    if (!lines) return replyError(reply, statusForEngineError(lines.error()), lines.error());
    auto parsed = analysis::parseUciInfoLines(plan.ask.fen, *lines);
    if (!parsed) return replyError(reply, 502, parsed.error());
    auto move = bots::finishBotMove(request, plan, *parsed, uniform);
    if (!move) return replyError(reply, 502, move.error());
    reply(200, records::toJson(*move));
  });
}

void handleGameReview(EngineService& engines, const std::string& body, JsonReply reply) {
  auto pgn = readGameReviewRequest(body);
  if (!pgn) return replyError(reply, pgn.error().status, pgn.error().message);
  if (auto plan = analysis::planReview(*pgn); !plan) return replyError(reply, 422, plan.error());
  queue(engines, reply, [&engines, pgn = std::move(*pgn), reply] {
    auto review = native::reviewGame(engines.pool(), pgn);
    // The plan was readable, so a failure here is an engine's: once more on fresh engines.
    if (!review && isEngineFailure(review.error())) review = native::reviewGame(engines.pool(), pgn);
    if (!review) return replyError(reply, statusForEngineError(review.error()), review.error());
    reply(200, records::toJson(*review));
  });
}

}  // namespace pawnforge::server
