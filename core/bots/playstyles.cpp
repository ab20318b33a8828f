/*
 * Defines the fixed catalogue of seven playstyles, built once and returned by reference, and the
 * lookups over it. Each entry carries an id, a French label, an emoji, a tagline, a contempt
 * value, four weights and three lines. The weights are in StyleWeights order: kingAttack,
 * solidity, tacticalTension, simplification. Lookups match the id exactly, and playstyleOrDefault
 * falls back to the first entry.
 */
#include "bots/playstyles.h"

#include <algorithm>

namespace pawnforge::bots {

const std::array<Playstyle, 7>& playstyleCatalogue() {
  // Entry order matters, because index 0 is the fallback in playstyleOrDefault. human_balanced's
  // weights are all 1, and styleBonus multiplies by weight minus 1, so its style bonus is always
  // zero.
  static const std::array<Playstyle, 7> kCatalogue = {{
      {"human_balanced", "Équilibré (Humain)", "\U0001F3AF",
       "Joue des coups naturels typiques d'un vrai joueur humain de cet Elo.", 0, {1, 1, 1, 1},
       {"Continuons naturellement le développement.", "Un coup logique dans cette structure.",
        "Voyons comment tu réponds à ça."}},
      {"aggressive", "Agressif / Attaque Roi", "\u2694\uFE0F",
       "Cherche l'initiative, les sacrifices de pions et l'assaut direct sur le roque.", 35, {2.2, 0.4, 1.6, 0.1},
       {"L'initiative avant tout — direction ton roi !", "Pas d'échange passif, je garde mes pièces pour l'attaque !",
        "Ouvrons les lignes vers le roque !"}},
      {"defensive", "Défensif / Muraille", "\U0001F6E1\uFE0F",
       "Bétonne sa structure, roque tôt, neutralise les menaces et punit les sur-extensions.", -15,
       {0.4, 2.3, 0.5, 1.5},
       {"Sécurité du roi et structure solide avant tout.", "Neutralisons d'abord tes pièces actives.",
        "La patience punit toujours les attaques prématurées."}},
      {"tricky", "Gambit / Piégeur", "\U0001F9E8",
       "Privilégie les ouvertures piégeuses (Stafford, Evans, Gambit Roi) et complications.", 45,
       {1.8, 0.4, 2.3, 0.1},
       {"Voyons si tu connais cette subtilité tactique...", "Un petit piège caché dans cette variante !",
        "Gardons un maximum de tension tactique."}},
      {"positional", "Positionnel / Classique", "\u265F\uFE0F",
       "Contrôle du centre, cases faibles, développement harmonieux et pression stratégique.", 10,
       {0.8, 1.9, 0.8, 1.1},
       {"Contrôlons les cases clés et le centre.", "Chaque pièce gagne en harmonie.",
        "Un avantage durable vaut mieux qu'un feu de paille."}},
      {"grinder", "Technicien de Finales", "\u23F3",
       "Échange les dames et convertit le moindre micro-avantage en finale chirurgicale.", 15, {0.4, 1.6, 0.4, 2.4},
       {"Échangeons les pièces lourdes vers une finale technique !", "Chaque simplification rapproche le gain.",
        "La technique pure en finale fera la différence."}},
      {"chaotic", "Chaotique", "\U0001F32A\uFE0F",
       "Maximise le déséquilibre matériel et garde un maximum de pièces sous tension.", 50, {1.7, 0.2, 2.4, 0},
       {"Maximum de pièces sous tension — zéro simplification !", "Pourquoi échanger quand on peut tout compliquer ?",
        "Le chaos total sur l'échiquier !"}},
  }};
  return kCatalogue;
}

bool isKnownPlaystyle(std::string_view id) {
  const auto& all = playstyleCatalogue();
  // Exact, case-sensitive match on the id.
  return std::any_of(all.begin(), all.end(), [&](const Playstyle& p) { return p.id == id; });
}

const Playstyle& playstyleOrDefault(std::string_view id) {
  for (const auto& p : playstyleCatalogue())
    if (p.id == id) return p;
  // Any id without an exact match gets the first catalogue entry.
  return playstyleCatalogue()[0];
}

std::string_view botLine(std::string_view playstyle, const UniformSource& random) {
  const auto& lines = playstyleOrDefault(playstyle).lines;
  // random() times 3, truncated, picks the line; the min guards a draw of exactly 1.0, which would
  // give index 3.
  auto index = static_cast<std::size_t>(random() * lines.size());
  return lines[std::min(index, lines.size() - 1)];
}

}  // namespace pawnforge::bots
