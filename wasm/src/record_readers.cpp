// The core reads every record the page receives from the server or keeps in storage: each
// reader takes the value as it came and answers the record in its normalised form, or
// {error} naming the member at fault. The page never checks a shape itself.
#include <emscripten/bind.h>

#include <string>

#include "analysis_records.h"
#include "js_value.h"
#include "json/chesscom_json.h"
#include "json/library_json.h"
#include "json/records_json.h"
#include "library/chesscom_games.h"
#include "library/client_id.h"

namespace pawnforge::wasm {
namespace {

using emscripten::val;

template <class Reader>
val readWith(const val& value, Reader reader) {
  auto record = reader(jsonFromJs(value));
  if (!record) return errorValue(record.error());
  return toJs(records::toJson(*record));
}

val readAnalysisResultOf(const val& value) { return readWith(value, records::analysisResultFromJson); }
val readBotMoveOf(const val& value) { return readWith(value, records::botMoveFromJson); }
val readGameReviewOf(const val& value) { return readWith(value, records::gameReviewFromJson); }

val readCheckedJson(const val& value, Result<Json, std::string> (*reader)(const Json&)) {
  auto record = reader(jsonFromJs(value));
  return record ? toJs(*record) : errorValue(record.error());
}

val readChessComProfileOf(const val& value) { return readCheckedJson(value, records::chessComProfileFromJson); }
val readScanReportOf(const val& value) { return readCheckedJson(value, records::scanReportFromJson); }

// A stored library entry: the SavedGame with its members in order, or {error} naming the first
// member the library could not use.
val readSavedGameOf(const val& value) {
  auto game = records::savedGameFromJson(jsonFromJs(value));
  if (!game) return errorValue("champ invalide : " + game.error());
  const std::string fault = library::savedGameFault(*game);
  if (!fault.empty()) return errorValue("champ invalide : " + fault);
  return toJs(records::toJson(*game));
}

// The stored settings over the defaults, field by field: an invalid field reads as its default.
val readSettingsOf(const val& value) {
  return toJs(records::mergeSettings(records::defaultSettings(), jsonFromJs(value)));
}

// The stored client identifier, or null when it is not one.
val readClientIdOf(const val& value) {
  if (!value.isString()) return nullValue();
  const std::string text = value.as<std::string>();
  return library::isClientId(text) ? val(text) : nullValue();
}

// The library entry of one recent Chess.com game (of a profile the core has read), or null for a
// game the library cannot take; `playedAt` is its end as the page writes dates.
val chessComEntryOf(const val& recentGame, const std::string& playedAt) {
  auto game = records::recentGameFromJson(jsonFromJs(recentGame));
  if (!game) return nullValue();
  auto entry = library::chessComEntry(*game, playedAt);
  return entry ? toJs(records::toJson(*entry)) : nullValue();
}

}  // namespace

EMSCRIPTEN_BINDINGS(pawnforge_record_readers) {
  using emscripten::function;
  function("readAnalysisResult", &readAnalysisResultOf);
  function("readBotMove", &readBotMoveOf);
  function("readGameReview", &readGameReviewOf);
  function("readChessComProfile", &readChessComProfileOf);
  function("readScanReport", &readScanReportOf);
  function("readSavedGame", &readSavedGameOf);
  function("readSettings", &readSettingsOf);
  function("readClientId", &readClientIdOf);
  function("chessComEntry", &chessComEntryOf);
}

}  // namespace pawnforge::wasm
