// JSON forms of the core's records, with the field names the page uses.
#pragma once

#include "chess/game_tree.h"
#include "chess/openings.h"
#include "chess/pgn.h"
#include "chess/rules.h"
#include "js_value.h"

namespace pawnforge::wasm {

Json destinationsJson(const chess::Destinations& dests);          // {"e2": ["e3", "e4"], …}
Json materialBalanceJson(const chess::MaterialBalance& balance);  // {capturedByWhite, capturedByBlack, netWhite}
Json statusJson(const chess::GameStatus& status);
chess::GameStatus statusOf(const chess::Position& pos);
Json nodeJson(const chess::GameNode& node);
Json nodesJson(const std::vector<const chess::GameNode*>& nodes);
Json openingJson(const chess::OpeningName& opening);  // {eco, name}, the shared record form
Json pgnGameJson(const chess::PgnGame& game);         // {tags: {…}, moves: […]}

}  // namespace pawnforge::wasm
