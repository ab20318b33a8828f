/*
 * Runs the Chess.com profile and scan endpoints off the connection threads. Profiles are posted to
 * the desk's own thread pool, bounded by a counter of waiting requests. A scan is admitted under a
 * mutex, one per client address and maxScans in all. On a desk thread it fetches the player and
 * the newest games, then queues their positions as one engine job. That job assembles the reviews
 * and the report and answers either at once or after the coach model, whose call is posted back to
 * the desk pool. The scan's reply is wrapped so that the first answer frees the scan slot and any
 * later one is ignored.
 */
#include "server/chesscom/chesscom_desk.h"

#include <boost/asio/post.hpp>
#include <memory>

#include "diagnostic/chesscom_profile.h"
#include "native/review_runner.h"
#include "server/api_error.h"
#include "server/chesscom/chesscom_errors.h"
#include "server/chesscom/chesscom_source.h"

namespace pawnforge::server {

namespace {

ApiAnswer failureAnswer(const ChessComFailure& failure) {
  return errorAnswer(failure.status, failure.message, failure.retryAfter);
}

// Json::parse here throws on unreadable text, and every call site sits inside a try that turns the
// throw into a 500.
ApiAnswer jsonText(const std::string& text) { return {200, records::Json::parse(text)}; }

}  // namespace

ChessComDesk::ChessComDesk(ChessComOptions options, ScanSettings scans, std::optional<ModelConfig> model,
                           std::size_t threads, std::size_t maxWaiting)
    : client_(std::move(options)),
      scans_(scans),
      model_(std::move(model)),
      workers_(threads),
      maxWaiting_(maxWaiting) {}

// join waits for the desk threads to finish their posted work before the members those tasks use
// are destroyed.
ChessComDesk::~ChessComDesk() { workers_.join(); }

bool ChessComDesk::profile(ProfileQuery query, JsonReply reply) {
  // fetch_add returns the earlier count. With maxWaiting 8, the ninth pending profile sees 8,
  // undoes its increment and is refused.
  if (pending_.fetch_add(1) >= maxWaiting_) {
    pending_.fetch_sub(1);
    return false;
  }
  boost::asio::post(workers_, [this, query = std::move(query), reply = std::move(reply)] {
    ApiAnswer answer;
    try {
      auto records = loadPlayer(client_, query.username);
      auto games = records ? loadNewestGames(client_, query.username, query.limit)
                           : Result<std::vector<diagnostic::ArchivedGame>, ChessComFailure>(fail(records.error()));
      if (!records) answer = failureAnswer(records.error());
      else if (!games) answer = failureAnswer(games.error());
      else
        answer = jsonText(diagnostic::chessComProfileJson(
            records->player, records->ratings, diagnostic::recentGames(std::move(*games), records->player.username, query.limit)));
    } catch (const std::exception&) {
      answer = errorAnswer(500, kInternalError);
    }
    // The waiting slot is freed before the reply is sent.
    pending_.fetch_sub(1);
    reply(std::move(answer));
  });
  return true;
}

void ChessComDesk::scanDone(const std::string& client) {
  std::lock_guard lock(scansMutex_);
  if (auto entry = scansByClient_.find(client); entry != scansByClient_.end() && --entry->second <= 0)
    scansByClient_.erase(entry);
  --scansRunning_;
}

void ChessComDesk::scan(EngineService& engines, const ApiCaller& caller, diagnostic::ScanRequest request,
                        JsonReply reply) {
  {
    std::lock_guard lock(scansMutex_);
    // Both checks and both increments happen under one lock, so two requests from the same client
    // cannot both pass.
    if (scansByClient_.contains(caller.client))
      return reply(errorAnswer(429, kScanAlreadyRunning, scans_.retryAfter));
    if (scansRunning_ >= scans_.maxScans) return reply(errorAnswer(429, kScansBusy, scans_.retryAfter));
    ++scansByClient_[caller.client];
    ++scansRunning_;
  }
  // The client's slot is freed by its answer, whichever step gives it.
  auto answered = std::make_shared<std::atomic<bool>>(false);
  // exchange lets only the first answer through, so scanDone runs once and the slot counts cannot
  // drop twice for one scan.
  JsonReply once = [this, client = caller.client, answered, reply = std::move(reply)](ApiAnswer answer) {
    if (answered->exchange(true)) return;
    scanDone(client);
    reply(std::move(answer));
  };
  // engines is captured by reference and this by pointer, so both must outlive the posted task.
  // caller is copied along with its gone check.
  boost::asio::post(workers_, [this, &engines, caller, request = std::move(request), once] {
    try {
      runScan(engines, caller, request, once);
    } catch (const std::exception&) {
      once(errorAnswer(500, kInternalError));
    }
  });
}

void ChessComDesk::runScan(EngineService& engines, const ApiCaller& caller, const diagnostic::ScanRequest& request,
                           const JsonReply& reply) {
  // A client gone before its games are fetched costs nothing more.
  if (caller.gone && caller.gone()) return reply(errorAnswer(503, kServerStopping));
  auto player = loadPlayer(client_, request.username);
  if (!player) return reply(failureAnswer(player.error()));
  auto games = loadNewestGames(client_, request.username, static_cast<std::size_t>(request.maxGames));
  if (!games) return reply(failureAnswer(games.error()));
  auto plan = std::make_shared<diagnostic::ScanPlan>(diagnostic::planScan(std::move(*games), request));
  // Only a scan with no games and no skipped variants gets 404; skipped variants alone still lead
  // to a report.
  if (plan->games.empty() && plan->skippedVariants == 0) return reply(errorAnswer(404, kScanNoGames));
  if (caller.gone && caller.gone()) return reply(errorAnswer(503, kServerStopping));

  std::vector<std::vector<std::string>> fens;
  std::size_t positions = 0;
  // The FENs are copied per game so the job owns them, while the plan is shared by pointer for the
  // assembly afterwards.
  for (const auto& game : plan->games) {
    fens.push_back(game.review.fens);
    positions += game.review.fens.size();
  }
  const int depth = scans_.depth;
  const std::size_t width = engines.budget().clientEngines;
  // Example: three games of 40 positions each cost 120 × searchCost(depth, 1).
  const unsigned cost = static_cast<unsigned>(positions) * searchCost(depth, 1);
  queueEngineJob(engines, caller, cost, width, reply,
                 [this, &engines, plan, fens = std::move(fens), depth, width, reply](const native::CancelCheck& cancelled) {
                   auto analyses = native::analyseGames(engines.pool(), fens, depth, width, cancelled);
                   // A lost engine is replaced by the pool: once more before giving up.
                   if (!analyses && isEngineFailure(analyses.error()))
                     analyses = native::analyseGames(engines.pool(), fens, depth, width, cancelled);
                   if (!analyses) return reply(engineErrorAnswer(analyses.error()));
                   std::vector<analysis::GameReview> reviews;
                   reviews.reserve(plan->games.size());
                   for (std::size_t i = 0; i < plan->games.size(); ++i)
                     reviews.push_back(analysis::assembleReview(plan->games[i].review, (*analyses)[i]));
                   auto report = diagnostic::finishScan(*plan, reviews);
                   if (!model_) return reply(jsonText(diagnostic::scanReportJson(report)));
                   // The model may take many seconds: its wait belongs to the desk, not an engine worker.
                   boost::asio::post(workers_, [this, report = std::move(report), reply]() mutable {
                     answerReport(std::move(report), reply);
                   });
                 });
}

void ChessComDesk::answerReport(diagnostic::ScanReport report, const JsonReply& reply) {
  try {
    auto text = askModel(*model_, diagnostic::scanSynthesisPrompt(report));
    // A model that fails or answers nothing leaves the synthesis written from the figures.
    if (text) diagnostic::useModelSynthesis(report, *text);
    reply(jsonText(diagnostic::scanReportJson(report)));
  } catch (const std::exception&) {
    reply(errorAnswer(500, kInternalError));
  }
}

}  // namespace pawnforge::server
