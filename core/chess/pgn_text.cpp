/*
 * Writes tags, escaping quotes and backslashes, then the moves; the move text always ends with *,
 * whatever the Result tag says.
 */
#include "chess/pgn_text.h"

namespace pawnforge::chess {

std::string writePgnGame(const PgnGame& game) {
  std::string text;
  for (const auto& [name, value] : game.tags) {
    text += '[' + name + " \"";
    for (char c : value) {
      if (c == '"' || c == '\\') text += '\\';
      text += c;
    }
    text += "\"]\n";
  }
  if (!game.tags.empty()) text += '\n';
  for (const auto& move : game.moves) text += move + ' ';
  text += '*';
  return text;
}

}  // namespace pawnforge::chess
