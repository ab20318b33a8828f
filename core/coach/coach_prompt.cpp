/*
 * Builds the two texts sent to a language model for one coaching question. The system text holds
 * the coach's fixed rules plus an optional hint mode. The user text has one line per piece of
 * context present in the request. addLine joins the lines with newlines, and for several fields a
 * readable text is preferred over its SAN form, an empty string counting as absent.
 */
#include "coach/coach_prompt.h"

#include <cstdio>

namespace pawnforge::coach {
namespace {

void addLine(std::string& text, const std::string& line) {
  // The separator goes only between lines, so the first line has no leading newline.
  if (!text.empty()) text += '\n';
  text += line;
}

std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
  std::string out;
  // For example, {"a","b","c"} with " ; puis " gives "a ; puis b ; puis c", and an empty list
  // gives an empty string.
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? separator : "") + parts[i];
  return out;
}

// An empty text counts as absent, as an empty field says nothing.
std::optional<std::string> present(const std::optional<std::string>& text) {
  return text && !text->empty() ? text : std::nullopt;
}

}  // namespace

std::string pawnsText(double evalCp) {
  char buffer[64];
  // Converts centipawns to pawns with two decimals: 35 gives "0.35" and -150 gives "-1.50".
  std::snprintf(buffer, sizeof buffer, "%.2f", evalCp / 100.0);
  std::string text(buffer);
  // A tiny negative value rounds to "-0.00"; written as plain zero.
  return text == "-0.00" ? "0.00" : text;
}

CoachPrompt buildCoachPrompt(const CoachRequest& request) {
  CoachPrompt prompt;
  addLine(prompt.system, "Tu es le Coach d'Échecs officiel de Pawnforge (niveau Maître FIDE pédagogue).");
  addLine(prompt.system,
          "RÈGLE ABSOLUE : Ne calcule jamais de variantes au hasard. Appuie-toi UNIQUEMENT sur l'évaluation et le "
          "meilleur coup Stockfish fournis dans le contexte.");
  addLine(prompt.system,
          "Réponds en français, directement au joueur (tutoiement), en 2 à 5 phrases simples et concrètes.");
  addLine(prompt.system,
          "Écris toujours les coups en toutes lettres (exemple : « cavalier en f3 »), jamais en notation abrégée.");
  addLine(prompt.system,
          "Tu rédiges à partir des FAITS VÉRIFIÉS fournis : n'invente aucune menace, aucune case, aucun coup. Si "
          "les faits ne répondent pas à la question, dis-le.");
  // Levels other than 1 and 2, or no level at all, add no hint rule.
  if (request.hintLevel == 1) {
    addLine(prompt.system,
            "MODE INDICE NIVEAU 1 : Donne uniquement une piste stratégique ou la zone de l'échiquier à regarder, "
            "SANS révéler ni la pièce ni la case.");
  } else if (request.hintLevel == 2) {
    addLine(prompt.system, "MODE INDICE NIVEAU 2 : Indique quelle pièce mérite l'attention, SANS donner la case d'arrivée.");
  }

  std::string& user = prompt.user;
  // A non-empty board description replaces the FEN line, so the two never both appear.
  addLine(user, present(request.boardText) ? "Pièces sur l'échiquier — " + *request.boardText : "Position FEN : " + request.fen);
  if (request.playerColor) {
    addLine(user, std::string("Le joueur que tu conseilles a les ") +
                      (*request.playerColor == chess::Color::White ? "Blancs" : "Noirs") + ".");
  }
  if (present(request.openingName)) addLine(user, "Ouverture reconnue : " + *request.openingName);
  // The readable move text wins. When it is absent or empty, the SAN is used if non-empty;
  // otherwise the line is skipped.
  if (auto last = present(request.lastMoveText) ? request.lastMoveText : present(request.lastMoveSan)) {
    addLine(user, "Dernier coup joué : " + *last);
  }
  if (present(request.classification)) addLine(user, "Verdict moteur : " + *request.classification);
  if (request.evalCp) {
    addLine(user, "Évaluation exacte Stockfish : " + pawnsText(*request.evalCp) + " pions (du point de vue des Blancs)");
  }
  if (auto best = present(request.bestMoveText) ? request.bestMoveText : present(request.bestMoveSan)) {
    addLine(user, "Meilleur coup calculé par Stockfish : " + *best);
  }
  if (!request.facts.empty()) {
    addLine(user, "FAITS VÉRIFIÉS :");
    for (const auto& fact : request.facts) addLine(user, "- " + fact);
  }
  // planText takes precedence, and the raw PV in SAN is written only when no plan lines are given.
  if (!request.planText.empty()) {
    addLine(user, "Suite probable selon Stockfish : " + joined(request.planText, " ; puis "));
  } else if (!request.pvSan.empty()) {
    addLine(user, "Suite optimale Stockfish (PV) : " + joined(request.pvSan, " "));
  }
  for (const auto& message : request.history) {
    // Any role other than "player" is labelled Coach.
    addLine(user, (message.role == "player" ? "Joueur" : "Coach") + std::string(" (avant) : ") + message.text);
  }
  // With no question, a default request to explain the engine's best move is used, so the user
  // text always ends with a request.
  addLine(user, present(request.question) ? "Question du joueur : " + *request.question
                                 : "Explique clairement pourquoi le coup de Stockfish est fort et quels sont les plans.");
  return prompt;
}

}  // namespace pawnforge::coach
