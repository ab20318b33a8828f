#include "diagnostic/scan.h"

namespace pawnforge::diagnostic {

Result<ScanRequest, std::string> readScanRequest(std::string_view) { return fail(std::string("non disponible")); }
ScanPlan planScan(std::vector<ArchivedGame>, const ScanRequest& request) { return ScanPlan{request.username, {}, 0}; }
std::optional<double> clockFromComment(std::string_view) { return std::nullopt; }
ScanReport finishScan(const ScanPlan& plan, const std::vector<analysis::GameReview>&) {
  ScanReport report;
  report.username = plan.username;
  return report;
}
void writeCoachTextsFromFigures(ScanReport&) {}
coach::CoachPrompt scanSynthesisPrompt(const ScanReport&) { return {}; }
void useModelSynthesis(ScanReport&, std::string_view) {}
std::string scanReportJson(const ScanReport&) { return "{}"; }

}  // namespace pawnforge::diagnostic
