// The JSON forms of the coach's records: the CoachRequest read with the limits the server
// accepts, and the prompt built from it.
#pragma once

#include <string>

#include "chess/result.h"
#include "coach/coach_prompt.h"
#include "coach/grounding_check.h"
#include "json/records_json.h"

namespace pawnforge::records {

// Fails with "champ invalide : {field}" naming the first field outside its type or limit.
Result<coach::CoachRequest, std::string> coachRequestFromJson(const Json& json);
Json toJson(const coach::CoachRequest& request);  // fields in their order, absent ones left out
Json toJson(const coach::CoachPrompt& prompt);    // {system, user}

// [{fenBefore, uci}, …]; items that are not such records are skipped.
std::vector<coach::AllowedMove> allowedMovesFromJson(const Json& json);

}  // namespace pawnforge::records
