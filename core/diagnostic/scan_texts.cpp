// The coach's words on a scan: a synthesis and three training priorities written from the
// figures alone, and the prompt that asks a language model for a better-worded synthesis.
#include <algorithm>
#include <cstdio>
#include <functional>

#include "chess/utf8.h"
#include "diagnostic/scan.h"

namespace pawnforge::diagnostic {

namespace {

// Cap in code points (not bytes) on a synthesis taken from the model; the synthesis built from
// figures is never cut.
constexpr std::size_t kMaxSynthesisChars = 1500;
constexpr double kSolidPhasePct = 80;  // a phase at or above this needs no work

// 67.9 → "67,9"; 80.0 → "80".
std::string number(double value) {
  char buffer[32];
  // Rounds to one decimal: 67.94 gives "67.9" before the point is swapped.
  std::snprintf(buffer, sizeof buffer, "%.1f", value);
  std::string text(buffer);
  // The size check keeps at least one digit before a dropped ".0".
  if (text.size() > 2 && text.ends_with(".0")) text.resize(text.size() - 2);
  // French decimal comma.
  std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

// French takes the singular for both 0 and 1: counted(0, "gaffe", "gaffes") gives "0 gaffe",
// counted(2, …) gives "2 gaffes".
std::string counted(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 || n == 0 ? one : many);
}

// One phase's figures, with the French phrase that goes into the texts.
struct PhaseView {
  const char* name;     // "l'ouverture"
  double accuracy;
  int blunders;
  int moves;
};

// Always opening, middlegame, endgame in this order. Ties in strongestPhase depend on it, and the
// labels array in scanSynthesisPrompt is indexed against it.
std::vector<PhaseView> phases(const ScanReport& r) {
  return {{"l'ouverture", r.phaseAccuracy.opening, r.phaseBlunders.opening, r.phaseMoves.opening},
          {"le milieu de jeu", r.phaseAccuracy.middlegame, r.phaseBlunders.middlegame, r.phaseMoves.middlegame},
          {"la finale", r.phaseAccuracy.endgame, r.phaseBlunders.endgame, r.phaseMoves.endgame}};
}

// The phase played that is the least accurate (more blunders first among equals), if any.
std::optional<PhaseView> weakestPhase(const ScanReport& r) {
  // Phases with no moves are skipped, since their accuracy stays at 100. Example: opening 85,
  // middlegame 72 with 3 blunders, endgame 72 with 5 blunders gives the endgame, because its 5
  // blunders beat 3 at equal accuracy. The result is empty when no phase was played.
  std::optional<PhaseView> weakest;
  for (const PhaseView& phase : phases(r)) {
    if (phase.moves == 0) continue;
    if (!weakest || phase.accuracy < weakest->accuracy ||
        (phase.accuracy == weakest->accuracy && phase.blunders > weakest->blunders)) {
      weakest = phase;
    }
  }
  return weakest;
}

std::optional<PhaseView> strongestPhase(const ScanReport& r) {
  std::optional<PhaseView> strongest;
  for (const PhaseView& phase : phases(r)) {
    if (phase.moves == 0) continue;
    // A strict comparison, so among equal accuracies the earliest phase stays; blunders play no
    // part here.
    if (!strongest || phase.accuracy > strongest->accuracy) strongest = phase;
  }
  return strongest;
}

std::string openingName(const OpeningFigures& o) { return o.eco + " " + o.name; }

std::string openingFigures(const OpeningFigures& o) {
  // For example, 33.3 and 3 games give "33,3 % de réussite sur 3 parties".
  return number(o.winRatePct) + " % de réussite sur " + counted(o.games, "partie", "parties");
}

// One training priority: how pressing it is from the figures (nothing: it does not apply) and its text.
struct PriorityRule {
  // A higher weight ranks the rule earlier. Any value counts, even a negative one; only nullopt
  // drops the rule.
  std::function<std::optional<double>(const ScanReport&)> weight;
  // Called only after weight gave a value for the same report. Several texts depend on that, since
  // they dereference weakestPhase or call front().
  std::function<std::string(const ScanReport&)> text;
};

// Gives 0 instead of dividing by zero when no game was analyzed.
double perGame(int n, const ScanReport& r) { return r.gamesAnalyzed > 0 ? double(n) / r.gamesAnalyzed : 0; }

const std::vector<PriorityRule>& priorityRules() {
  // Built once, on first use. The order of this list breaks ties between equal weights, because
  // the ranking uses a stable sort.
  static const std::vector<PriorityRule> rules{
      // Blunders decide games: the more per game, the more pressing.
      {[](const ScanReport& r) -> std::optional<double> {
         if (r.blunders == 0) return std::nullopt;
         // For example, 12 blunders over 10 games weigh 30 × 1.2 = 36.
         return 30 * perGame(r.blunders, r);
       },
       [](const ScanReport& r) {
         return "Vigilance tactique : avant chaque coup, vérifie les échecs, les prises et les menaces de ton "
                "adversaire. Tu as commis " + counted(r.blunders, "gaffe", "gaffes") + " en " +
                counted(r.gamesAnalyzed, "partie", "parties") + ".";
       }},
      // The least accurate phase, when it is below the solid mark.
      {[](const ScanReport& r) -> std::optional<double> {
         auto phase = weakestPhase(r);
         if (!phase || phase->accuracy >= kSolidPhasePct) return std::nullopt;
         // The gap below 80 plus 5 per blunder in that phase: 68.5 % with 2 blunders weighs 11.5 +
         // 10 = 21.5.
         return (kSolidPhasePct - phase->accuracy) + 5 * phase->blunders;
       },
       [](const ScanReport& r) {
         const PhaseView phase = *weakestPhase(r);
         const std::string figures = " Ta précision n'y est que de " + number(phase.accuracy) + " % (" +
                                     counted(phase.blunders, "gaffe", "gaffes") + ").";
         // Picks the advice by comparing the phase phrase, so these literals must match those in
         // phases().
         if (std::string_view(phase.name) == "l'ouverture") {
           return "Ouverture : revois les principes (développement, roque, contrôle du centre) et les lignes "
                  "que tu joues." + figures;
         }
         if (std::string_view(phase.name) == "le milieu de jeu") {
           return "Milieu de jeu : entraîne-toi au calcul et aux plans typiques de tes ouvertures." + figures;
         }
         return "Finales : travaille les finales de base (roi actif, pions passés, finales de tours)." + figures;
       }},
      {[](const ScanReport& r) -> std::optional<double> {
         if (r.impulsiveBlunders == 0) return std::nullopt;
         // For example, 2 impulsive blunders weigh 40; the time-trouble rule below uses the same
         // scale.
         return 20.0 + 10 * r.impulsiveBlunders;
       },
       [](const ScanReport& r) {
         return "Prends ton temps : " + counted(r.impulsiveBlunders, "gaffe jouée", "gaffes jouées") +
                " en moins de 2,5 s alors qu'il te restait plus d'une minute. Avant de lâcher la pièce, fais une "
                "dernière vérification.";
       }},
      {[](const ScanReport& r) -> std::optional<double> {
         if (r.timeTroubleBlunders == 0) return std::nullopt;
         return 20.0 + 10 * r.timeTroubleBlunders;
       },
       [](const ScanReport& r) {
         return "Gestion de la pendule : " + counted(r.timeTroubleBlunders, "gaffe commise", "gaffes commises") +
                " avec moins de 20 s. Joue plus vite les coups simples pour garder du temps pour les moments "
                "critiques.";
       }},
      {[](const ScanReport& r) -> std::optional<double> {
         if (r.weakestOpenings.empty()) return std::nullopt;
         const OpeningFigures& o = r.weakestOpenings.front();
         // Uses the first weak opening: 30 % over 4 games weighs (50 − 30) / 2 + 8 = 18. A rate
         // above 50 lowers the weight and can make it negative, but the rule is still ranked.
         return (50 - o.winRatePct) / 2 + 2 * o.games;
       },
       [](const ScanReport& r) {
         const OpeningFigures& o = r.weakestOpenings.front();
         return "Répertoire : retravaille " + openingName(o) + " (" + openingFigures(o) +
                ") en revoyant les idées de la ligne et tes parties perdues.";
       }},
      {[](const ScanReport& r) -> std::optional<double> {
         if (r.criticalBlunders.empty()) return std::nullopt;
         // A fixed weight whenever there is at least one critical blunder.
         return 10;
       },
       [](const ScanReport&) {
         return std::string("Rejoue tes erreurs critiques ci-dessous jusqu'à trouver le meilleur coup à chaque "
                            "fois.");
       }},
  };
  return rules;
}

// When the figures point at fewer than three things, these complete the list, in this order.
const std::vector<std::string>& fallbackPriorities() {
  // Added in this order after the rule texts until the list holds three.
  static const std::vector<std::string> texts{
      "Analyse chacune de tes défaites pour repérer le coup qui a fait basculer la partie.",
      "Résous des exercices de tactique chaque jour : un quart d'heure suffit pour progresser.",
      "Travaille les finales de base : elles rapportent des points dans les parties serrées.",
  };
  return texts;
}

std::string synthesisFromFigures(const ScanReport& r) {
  // With no games, a fixed message replaces the figures, which would all be zero.
  if (r.gamesAnalyzed == 0) {
    return "Aucune partie d'échecs standard à analyser pour l'instant : joue quelques parties sur Chess.com, "
           "puis relance le diagnostic.";
  }
  std::string text = "Sur tes " + counted(r.gamesAnalyzed, "dernière partie analysée", "dernières parties analysées") +
                     ", tu marques " + number(r.overallWinRatePct) + " % des points (" +
                     counted(r.wins, "victoire", "victoires") + ", " + counted(r.draws, "nulle", "nulles") + ", " +
                     counted(r.losses, "défaite", "défaites") + ") avec une précision moyenne de " +
                     number(r.overallAccuracy) + " %.";
  auto strongest = strongestPhase(r);
  auto weakest = weakestPhase(r);
  // When only one phase was played, or all tie, the strongest and weakest can be the same phase,
  // and then this sentence is left out.
  if (strongest && weakest && strongest->name != weakest->name) {
    text += std::string(" Ta phase la plus solide est ") + strongest->name + " (" + number(strongest->accuracy) +
            " %), la plus fragile " + weakest->name + " (" + number(weakest->accuracy) + " %, " +
            counted(weakest->blunders, "gaffe", "gaffes") + ").";
  }
  if (r.blunders == 0) {
    text += " Aucune gaffe relevée : ta vigilance paie.";
  } else {
    text += " Tu as commis " + counted(r.blunders, "gaffe", "gaffes") + ", soit " +
            number(analysis::roundToTenth(perGame(r.blunders, r))) + " par partie";
    // The clause appears only if at least one blunder is time-related. Only "jouée" takes a
    // plural.
    if (r.impulsiveBlunders + r.timeTroubleBlunders > 0) {
      text += ", dont " + std::to_string(r.impulsiveBlunders) + " jouée" + (r.impulsiveBlunders > 1 ? "s" : "") +
              " trop vite et " + std::to_string(r.timeTroubleBlunders) + " en Zeitnot";
    }
    text += ".";
  }
  // The first entry of each opening list is the one named.
  if (!r.bestOpenings.empty()) {
    const OpeningFigures& o = r.bestOpenings.front();
    text += " Ton ouverture la plus rentable : " + openingName(o) + ", avec " + openingFigures(o) + ".";
  }
  if (!r.weakestOpenings.empty()) {
    const OpeningFigures& o = r.weakestOpenings.front();
    text += " À retravailler : " + openingName(o) + ", avec " + openingFigures(o) + ".";
  }
  return text;
}

// Trims only spaces, tabs, CR and LF at both ends; the result views into s.
std::string_view trimmed(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// The first `maxChars` characters, cut after the last full sentence when there is one.
std::string cutAtSentence(const std::string& text, std::size_t maxChars) {
  std::size_t chars = 0, end = 0;
  // Counts code points by skipping UTF-8 continuation bytes (10xxxxxx). The loop stops on the lead
  // byte of character maxChars + 1, so end lies on a character boundary. Example with a cap of 3
  // on "héllo": h, é (2 bytes) and l are counted, and the next l stops the loop at byte 4.
  while (end < text.size()) {
    if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 && ++chars > maxChars) break;
    ++end;
  }
  // Text within the cap comes back unchanged.
  if (end == text.size()) return text;
  const std::size_t sentence = text.find_last_of(".!?", end - 1);
  // Keeps the closing punctuation. A stop at byte 0 does not count as a sentence.
  if (sentence != std::string::npos && sentence > 0) return text.substr(0, sentence + 1);
  // With no sentence end, this is a hard cut plus "…", so the result is one code point over the
  // cap.
  return text.substr(0, end) + "…";
}

}  // namespace

// Overwrites both the synthesis and the priorities. It must run before scanSynthesisPrompt, which
// quotes trainingPriorities.
void writeCoachTextsFromFigures(ScanReport& report) {
  report.coachSynthesis = synthesisFromFigures(report);

  struct Ranked {
    double weight;
    std::size_t rule;
  };
  std::vector<Ranked> ranked;
  const auto& rules = priorityRules();
  for (std::size_t i = 0; i < rules.size(); ++i) {
    if (auto weight = rules[i].weight(report)) ranked.push_back({*weight, i});
  }
  // Sorts by weight, highest first, keeping rule order on ties. One impulsive blunder and one
  // time-trouble blunder both weigh 30, and the impulsive one is listed first.
  std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) { return a.weight > b.weight; });
  report.trainingPriorities.clear();
  for (const Ranked& entry : ranked) {
    // At most three from the rules; the fallbacks then pad the list to exactly three.
    if (report.trainingPriorities.size() == 3) break;
    report.trainingPriorities.push_back(rules[entry.rule].text(report));
  }
  for (const std::string& text : fallbackPriorities()) {
    if (report.trainingPriorities.size() == 3) break;
    report.trainingPriorities.push_back(text);
  }
}

coach::CoachPrompt scanSynthesisPrompt(const ScanReport& r) {
  coach::CoachPrompt prompt;
  prompt.system =
      "Tu es le Coach d'Échecs officiel de Pawnforge (niveau Maître FIDE pédagogue).\n"
      "Tu rédiges la synthèse du diagnostic des dernières parties Chess.com d'un joueur.\n"
      "Réponds en français, directement au joueur (tutoiement), en un seul paragraphe de 3 à 5 phrases, sans "
      "titre ni liste.\n"
      "Appuie-toi UNIQUEMENT sur les chiffres fournis : n'en invente aucun, ne cite aucune partie, aucun coup ni "
      "aucune ouverture qui ne figure pas dans le contexte.\n"
      "Dis ce qui va bien, ce qui coûte le plus de points, et relie-le aux priorités d'entraînement fournies.";
  // Joins the user lines with newlines, with none before the first.
  auto line = [&](const std::string& text) {
    if (!prompt.user.empty()) prompt.user += '\n';
    prompt.user += text;
  };
  line("Diagnostic de " + r.username + " sur Chess.com :");
  line("- Parties analysées : " + std::to_string(r.gamesAnalyzed) + " (" + counted(r.wins, "victoire", "victoires") +
       ", " + counted(r.draws, "nulle", "nulles") + ", " + counted(r.losses, "défaite", "défaites") + ")");
  if (r.skippedVariants > 0) line("- Parties de variantes ignorées : " + std::to_string(r.skippedVariants));
  line("- Taux de réussite : " + number(r.overallWinRatePct) + " %");
  line("- Précision moyenne : " + number(r.overallAccuracy) + " %");
  // Indexed in the same order as phases().
  const char* labels[] = {"Ouverture (coups 1 à 10)", "Milieu de jeu (coups 11 à 26)", "Finale (coup 27 et après)"};
  const auto views = phases(r);
  for (std::size_t i = 0; i < views.size(); ++i) {
    // An unplayed phase is stated as such, so the model never sees its accuracy of 100.
    if (views[i].moves == 0) {
      line(std::string("- ") + labels[i] + " : aucun coup joué");
    } else {
      line(std::string("- ") + labels[i] + " : précision " + number(views[i].accuracy) + " %, " +
           counted(views[i].blunders, "gaffe", "gaffes"));
    }
  }
  line("- Gaffes jouées en moins de 2,5 s avec plus d'une minute à la pendule : " + std::to_string(r.impulsiveBlunders));
  line("- Gaffes jouées avec moins de 20 s à la pendule : " + std::to_string(r.timeTroubleBlunders));
  for (const auto& o : r.bestOpenings) line("- Ouverture rentable : " + openingName(o) + ", " + openingFigures(o));
  for (const auto& o : r.weakestOpenings) line("- Ouverture fragile : " + openingName(o) + ", " + openingFigures(o));
  // Numbered from 1 in their ranked order.
  for (std::size_t i = 0; i < r.trainingPriorities.size(); ++i) {
    line("- Priorité " + std::to_string(i + 1) + " : " + r.trainingPriorities[i]);
  }
  line("Écris la synthèse du coach pour ce joueur.");
  return prompt;
}

void useModelSynthesis(ScanReport& report, std::string_view modelText) {
  // Empty or blank model text leaves the current synthesis in place; otherwise it is cut to the
  // cap.
  const std::string text(trimmed(chess::toValidUtf8(modelText)));
  if (text.empty()) return;
  report.coachSynthesis = cutAtSentence(text, kMaxSynthesisChars);
}

}  // namespace pawnforge::diagnostic
