/*
 * Names the opening of a game from a fixed table whose rows pair a code and a name with the SAN
 * moves that define them. identifyOpening scans every row and keeps the longest one whose moves
 * equal the game's first moves, compared as exact text. isStandardStart parses a FEN into a
 * Position and compares it with the standard start. identifyOpeningFromRoot chains the two, so a
 * line from any other root gets no name.
 */
#include "chess/openings.h"

#include "chess/fen.h"
#include "chess/position.h"

namespace pawnforge::chess {

const std::vector<OpeningRecord>& openingTable() {
  // Built once, on the first call, and kept for the program's lifetime; the string_views point at
  // string literals. Rows are not ordered by length, and several share a code or a name, so every
  // lookup scans the whole table.
  static const std::vector<OpeningRecord> table{
      {"B00", "Ouverture du Pion Roi", {"e4"}},
      {"C20", "Début Ouvert (1.e4 e5)", {"e4", "e5"}},
      {"C40", "Début du Cavalier Roi", {"e4", "e5", "Nf3"}},
      {"C42", "Défense Petroff (Russe)", {"e4", "e5", "Nf3", "Nf6"}},
      {"C42", "Gambit Stafford", {"e4", "e5", "Nf3", "Nf6", "Nxe5", "Nc6"}},
      {"C44", "Partie Écossaise", {"e4", "e5", "Nf3", "Nc6", "d4"}},
      {"C50", "Partie Italienne (Giuoco Piano)", {"e4", "e5", "Nf3", "Nc6", "Bc4", "Bc5"}},
      {"C51", "Gambit Evans", {"e4", "e5", "Nf3", "Nc6", "Bc4", "Bc5", "b4"}},
      {"C55", "Défense des Deux Cavaliers", {"e4", "e5", "Nf3", "Nc6", "Bc4", "Nf6"}},
      {"C57",
       "Attaque Fried Liver",
       {"e4", "e5", "Nf3", "Nc6", "Bc4", "Nf6", "Ng5", "d5", "exd5", "Nxd5", "Nxf7"}},
      {"C60", "Partie Espagnole (Ruy Lopez)", {"e4", "e5", "Nf3", "Nc6", "Bb5"}},
      {"C65", "Espagnole : Défense Berlinoise", {"e4", "e5", "Nf3", "Nc6", "Bb5", "Nf6"}},
      {"C68", "Espagnole : Variante d'Échange", {"e4", "e5", "Nf3", "Nc6", "Bb5", "a6", "Bxc6"}},
      {"C25", "Partie Viennoise", {"e4", "e5", "Nc3"}},
      {"C30", "Gambit du Roi", {"e4", "e5", "f4"}},
      {"C21", "Gambit du Centre / Danois", {"e4", "e5", "d4", "exd4", "c3"}},
      {"B20", "Défense Sicilienne", {"e4", "c5"}},
      {"B22", "Sicilienne Alapin", {"e4", "c5", "c3"}},
      {"B23", "Sicilienne Fermée / Grand Prix", {"e4", "c5", "Nc3"}},
      {"B50", "Sicilienne Ouverte", {"e4", "c5", "Nf3", "d6", "d4", "cxd4", "Nxd4"}},
      {"B70",
       "Sicilienne : Variante du Dragon",
       {"e4", "c5", "Nf3", "d6", "d4", "cxd4", "Nxd4", "Nf6", "Nc3", "g6"}},
      {"B90",
       "Sicilienne : Variante Najdorf",
       {"e4", "c5", "Nf3", "d6", "d4", "cxd4", "Nxd4", "Nf6", "Nc3", "a6"}},
      {"C00", "Défense Française", {"e4", "e6"}},
      {"C02", "Française : Variante d'Avance", {"e4", "e6", "d4", "d5", "e5"}},
      {"B10", "Défense Caro-Kann", {"e4", "c6"}},
      {"B12", "Caro-Kann : Variante d'Avance", {"e4", "c6", "d4", "d5", "e5"}},
      {"B13", "Caro-Kann : Variante d'Échange", {"e4", "c6", "d4", "d5", "exd5", "cxd5"}},
      {"B01", "Défense Scandinave", {"e4", "d5"}},
      {"B07", "Défense Pirc", {"e4", "d6", "d4", "Nf6"}},
      {"A40", "Ouverture du Pion Dame", {"d4"}},
      {"A40", "Gambit Englund", {"d4", "e5"}},
      {"D00", "Jeu Fermé (1.d4 d5)", {"d4", "d5"}},
      {"D02", "Système de Londres", {"d4", "d5", "Bf4"}},
      {"A45", "Système de Londres", {"d4", "Nf6", "Bf4"}},
      {"D06", "Gambit de la Dame", {"d4", "d5", "c4"}},
      {"D10", "Défense Slave", {"d4", "d5", "c4", "c6"}},
      {"D13", "Slave : Variante d'Échange", {"d4", "d5", "c4", "c6", "cxd5", "cxd5"}},
      {"D20", "Gambit Dame Accepté", {"d4", "d5", "c4", "dxc4"}},
      {"D30", "Gambit Dame Refusé", {"d4", "d5", "c4", "e6"}},
      {"D08", "Contre-Gambit Albin", {"d4", "d5", "c4", "e5"}},
      {"E60", "Défense Est-Indienne", {"d4", "Nf6", "c4", "g6"}},
      {"E20", "Défense Nimzo-Indienne", {"d4", "Nf6", "c4", "e6", "Nc3", "Bb4"}},
      {"E00", "Ouverture Catalane", {"d4", "Nf6", "c4", "e6", "g3"}},
      {"A10", "Ouverture Anglaise", {"c4"}},
      {"A04", "Ouverture Réti", {"Nf3"}},
  };
  return table;
}

std::optional<OpeningName> identifyOpening(std::span<const std::string> movesSan) {
  const OpeningRecord* best = nullptr;
  for (const auto& row : openingTable()) {
    // A row longer than the game cannot be its prefix, and skipping it keeps movesSan[i] in range
    // below; an empty move list matches no row.
    if (row.moves.size() > movesSan.size()) continue;
    // Only a strictly longer row replaces the current best, so among equally long matches the
    // earlier row wins. Example: e4 e5 Nf3 Nf6 Nxe5 Nc6 matches rows of 1, 2, 3, 4 and 6 moves and
    // ends on the six-move row.
    if (best && row.moves.size() <= best->moves.size()) continue;
    bool matches = true;
    for (std::size_t i = 0; i < row.moves.size() && matches; ++i) matches = row.moves[i] == movesSan[i];
    if (matches) best = &row;
  }
  if (!best) return std::nullopt;
  // OpeningName owns copies of the row's text.
  return OpeningName{std::string(best->eco), std::string(best->name)};
}

bool isStandardStart(std::string_view fen) {
  auto setup = readFen(fen);
  if (!setup) return false;
  auto pos = Position::fromSetup(*setup);
  if (!pos) return false;
  // Both sides go through toSetup, so castling is compared after fromSetup's filtering, and en
  // passant only as a square where a capture is legal; a FEN that fails to parse or is not a legal
  // position gives false first.
  const Position standard = Position::standard();
  // Compared as positions: the move counters and the way the text is written do not matter.
  return pos->toSetup().board == standard.toSetup().board && pos->turn() == standard.turn() &&
         pos->castlingRooks() == standard.castlingRooks() && pos->legalEpSquare() == standard.legalEpSquare();
}

std::optional<OpeningName> identifyOpeningFromRoot(std::string_view rootFen,
                                                   std::span<const std::string> movesSan) {
  if (!isStandardStart(rootFen)) return std::nullopt;
  return identifyOpening(movesSan);
}

}  // namespace pawnforge::chess
