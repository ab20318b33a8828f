/*
 * Turns the three engine endpoints into queued engine work. Each handler reads and checks its body
 * and answers a validation error at once with that error's own status. Otherwise it works out a
 * cost and hands a closure to queueEngineJob. The closure runs later on an engine worker with a
 * cancel check: it calls the engine pool, parses the lines and replies 200, or maps the failure to
 * 400, 502 or 503. queueEngineJob wraps every job so that an exception, a dropped job or a refused
 * submission still produces an answer.
 */
#include "server/api_handlers.h"

#include <random>

#include "analysis/evaluation.h"
#include "analysis/review.h"
#include "bots/bot_move.h"
#include "library/settings_rules.h"
#include "chess/pgn.h"
#include "native/review_runner.h"
#include "server/api_error.h"
#include "server/api_validation.h"

namespace pawnforge::server {

namespace {

// The platform's ordinary random source, one generator per thread.
double uniform() {
  // thread_local gives each thread its own generator, seeded once from random_device, so calls
  // from several workers share no state and need no lock.
  thread_local std::mt19937_64 generator{std::random_device{}()};
  thread_local std::uniform_real_distribution<double> distribution(0.0, 1.0);
  return distribution(generator);
}

// A search stopped because the server is stopping (or its client left: that answer goes nowhere).
constexpr std::chrono::seconds kRetryAfterStop{5};

}  // namespace

ApiAnswer errorAnswer(unsigned status, const std::string& message, std::chrono::seconds retryAfter) {
  return {status, errorBody(message), retryAfter};
}

ApiAnswer engineErrorAnswer(const std::string& error) {
  // Errors are matched by their text against the native constants. A FEN that the core or the
  // engine rejects is the client's error, so it gets 400.
  if (error == native::kInvalidFen || error == native::kEngineRefusedFen) return errorAnswer(400, error);
  if (error == native::kSearchCancelled) return errorAnswer(503, kServerStopping, kRetryAfterStop);
  // Any other engine error is sent as 502, with the engine's text as the message.
  return errorAnswer(502, error);
}

void queueEngineJob(EngineService& engines, const ApiCaller& caller, unsigned cost, std::size_t width,
                    const JsonReply& reply, std::function<void(const native::CancelCheck&)> job) {
  EngineJob work;
  work.client = caller.client;
  work.cost = cost;
  work.engines = width;
  work.clientGone = caller.gone;
  // The job runs inside a try, so a throw becomes a 500 answer instead of leaving the connection
  // waiting.
  work.run = [reply, job = std::move(job)](const native::CancelCheck& cancelled) {
    try {
      job(cancelled);
    } catch (const std::exception&) {
      reply(errorAnswer(500, kInternalError));
    }
  };
  work.dropped = [reply] { reply(errorAnswer(503, kServerStopping, kRetryAfterStop)); };
  const auto admitted = engines.submit(std::move(work));
  // Only Accepted sends nothing here, because the job's own run answers later. Each refusal
  // carries the service's retryAfter as its Retry-After.
  switch (admitted.admission) {
    case Admission::Accepted:
      return;
    case Admission::QueueFull:
      return reply(errorAnswer(503, std::string(native::kQueueFull), admitted.retryAfter));
    case Admission::ClientBusy:
      return reply(errorAnswer(429, kClientBusy, admitted.retryAfter));
    case Admission::Stopping:
      return reply(errorAnswer(503, kServerStopping, admitted.retryAfter));
  }
}

records::Json errorBody(const std::string& message) { return records::Json{{"error", message}}; }

records::Json healthBody(const EngineService& engines) {
  return records::Json{{"status", "ok"}, {"version", std::string(library::kAppVersion)}, {"engines", engines.engines()},
                       {"queue", engines.queued()}};
}

void handleAnalyze(EngineService& engines, const ApiCaller& caller, const std::string& body, JsonReply reply) {
  auto request = readAnalysisRequest(body);
  if (!request) return reply(errorAnswer(request.error().status, request.error().message));
  // searchCost makes the cost grow with depth and multipv, and the cost is charged against the
  // caller's budget. Width 1 means a single engine.
  const unsigned cost = searchCost(request->depth, request->multipv);
  queueEngineJob(engines, caller, cost, 1, reply,
        [&engines, request = std::move(*request), reply](const native::CancelCheck& cancelled) {
          auto lines = engines.analyze(request.fen, request.depth, request.multipv, cancelled);
          if (!lines) return reply(engineErrorAnswer(lines.error()));
          auto parsed = analysis::parseUciInfoLines(request.fen, *lines);
          if (!parsed) return reply(errorAnswer(502, parsed.error()));
          reply({200, records::toJson(analysis::assembleAnalysis(request, *parsed))});
        });
}

void handleBotMove(EngineService& engines, const ApiCaller& caller, const std::string& body, JsonReply reply) {
  auto request = readBotMoveRequest(body);
  if (!request) return reply(errorAnswer(request.error().status, request.error().message));
  // Planning needs no engine: a finished game is refused before anything is queued.
  auto plan = bots::planBotMove(*request, uniform);
  if (!plan) return reply(errorAnswer(422, plan.error()));
  const unsigned cost = searchCost(plan->ask.depth, plan->ask.multipv);
  queueEngineJob(engines, caller, cost, 1, reply,
        [&engines, request = std::move(*request), plan = std::move(*plan), reply](const native::CancelCheck& cancelled) {
          auto lines = engines.analyze(plan.ask.fen, plan.ask.depth, plan.ask.multipv, cancelled);
          if (!lines) return reply(engineErrorAnswer(lines.error()));
          auto parsed = analysis::parseUciInfoLines(plan.ask.fen, *lines);
          if (!parsed) return reply(errorAnswer(502, parsed.error()));
          auto move = bots::finishBotMove(request, plan, *parsed, uniform);
          if (!move) return reply(errorAnswer(502, move.error()));
          reply({200, records::toJson(*move)});
        });
}

void handleGameReview(EngineService& engines, const ApiCaller& caller, const std::string& body, JsonReply reply) {
  auto pgn = readGameReviewRequest(body);
  if (!pgn) return reply(errorAnswer(pgn.error().status, pgn.error().message));
  auto plan = analysis::planReview(*pgn);
  if (!plan) return reply(errorAnswer(422, plan.error()));
  // Moves written but none playable (the first does not apply) is no game to review; a text
  // with no move at all is reviewed as the empty game it is.
  if (plan->plies.empty()) {
    // Parses the text again to tell a PGN with written moves (refused with 422) from one with no
    // moves (reviewed as empty).
    const auto games = chess::readPgnGames(*pgn, 1);
    if (!games.empty() && !games.front().moves.empty()) return reply(errorAnswer(422, kNoPlayableMove));
  }
  // One single-line search per position: 41 FENs cost 41 × searchCost(kReviewDepth, 1).
  const unsigned cost = static_cast<unsigned>(plan->fens.size()) * searchCost(analysis::kReviewDepth, 1);
  // The review takes the client's whole engine allowance, both as the job's width and as
  // reviewGame's parallelism.
  const std::size_t width = engines.budget().clientEngines;
  queueEngineJob(engines, caller, cost, width, reply,
        [&engines, pgn = std::move(*pgn), width, reply](const native::CancelCheck& cancelled) {
          auto review = native::reviewGame(engines.pool(), pgn, width, cancelled);
          // The plan was readable, so a failure here is an engine's: once more on fresh engines.
          if (!review && isEngineFailure(review.error()))
            review = native::reviewGame(engines.pool(), pgn, width, cancelled);
          if (!review) return reply(engineErrorAnswer(review.error()));
          reply({200, records::toJson(*review)});
        });
}

}  // namespace pawnforge::server
