/*
 * Checks the coach's grounding tools against known boards. positionFacts turns a FEN into French
 * sentences about check, material, development, king placement, attacked pieces, forks and pins,
 * seen from the advised player's side. describeBoard lists every piece, and findUngroundedMentions
 * reports piece-on-square and move mentions in a model answer that neither the board nor the
 * allowed moves support. buildCoachPrompt assembles the system and user prompts from a
 * CoachRequest, preferring worded fields over SAN. The reply helpers build a retry question, a
 * facts-only reply, an engine-advice suffix and the moves a request may mention.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coach/coach_prompt.h"
#include "coach/coach_reply.h"
#include "coach/french_text.h"
#include "coach/grounding_check.h"
#include "coach/position_facts.h"

namespace pawnforge::coach {
namespace {

using chess::Color;
using Facts = std::vector<std::string>;

constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

struct FactsCase {
  const char* name;
  const char* fen;
  Color player;
  Facts facts;
};

TEST(PositionFacts, SentencesInTheirOrder) {
  // The order is check, then material, the player's development and king, the opponent's
  // development and king, then attacks, forks and pins, player before opponent. Development and
  // king lines vanish at move 15 but still show at move 3, and a bishop anywhere on the first rank
  // is undeveloped. Rook against pawn gives 4 points, knight against rook 2 fewer, queen against
  // knight 6 more. Defended pawns make no fork, and a queen giving check forks rather than pins. A
  // board without kings yields nothing.
  const FactsCase cases[] = {
      {"the initial position", kStart, Color::White,
       {"Matériel égal.", "Pièces du joueur encore à développer : cavalier b1, fou c1, fou f1, cavalier g1.",
        "Le roi du joueur est encore au centre.",
        "Pièces adverse encore à développer : cavalier b8, fou c8, fou f8, cavalier g8.",
        "Le roi adverse est encore au centre."}},
      {"seen from Black", kStart, Color::Black,
       {"Matériel égal.", "Pièces du joueur encore à développer : cavalier b8, fou c8, fou f8, cavalier g8.",
        "Le roi du joueur est encore au centre.",
        "Pièces adverse encore à développer : cavalier b1, fou c1, fou f1, cavalier g1.",
        "Le roi adverse est encore au centre."}},
      {"from move 15 nothing about development",
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 15", Color::White, {"Matériel égal."}},
      {"a bishop anywhere on the first rank is undeveloped",
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/BNRQKBNR w - - 0 3", Color::White,
       {"Matériel égal.", "Pièces du joueur encore à développer : fou a1, cavalier b1, fou f1, cavalier g1.",
        "Le roi du joueur est encore au centre.",
        "Pièces adverse encore à développer : cavalier b8, fou c8, fou f8, cavalier g8.",
        "Le roi adverse est encore au centre."}},
      {"undefended pawns attacked", "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 20", Color::White,
       {"Matériel égal.", "Pièce du joueur attaquée et non défendue : pion e4 (par pion d5).",
        "Pièce adverse attaquée et non défendue : pion d5 (par pion e4)."}},
      {"a defended pawn attacked by a pawn is no news", "4k3/8/2p5/3p4/4P3/3P4/8/4K3 w - - 0 20", Color::White,
       {"Matériel égal."}},
      {"a defended rook attacked by a pawn", "4k3/8/8/8/2p5/3R4/3K4/8 w - - 0 40", Color::White,
       {"Le joueur a 4 point(s) de matériel de plus.",
        "Pièce du joueur attaquée par une pièce moins chère : tour d3 (par pion c4)."}},
      {"a knight forking the king and a loose rook", "4k3/1r6/3N4/8/8/8/8/4K3 b - - 0 30", Color::White,
       {"Le roi adverse est en échec.", "Le joueur a 2 point(s) de matériel de moins.",
        "Fourchette du joueur : cavalier d6 attaque tour b7 et roi e8.",
        "Pièce adverse attaquée et non défendue : tour b7 (par cavalier d6)."}},
      {"a knight on two defended pawns is no fork", "4k3/1p1p1p2/2p1p3/8/3N4/8/8/4K3 w - - 0 30", Color::White,
       {"Le joueur a 2 point(s) de matériel de moins."}},
      {"a pin on the king", "4k3/4n3/8/8/4Q3/8/8/4K3 b - - 0 30", Color::White,
       {"Le joueur a 6 point(s) de matériel de plus.", "Pièce adverse clouée sur son roi : cavalier e7 (par dame e4)."}},
      {"a checking queen pins nothing against that king", "4k3/8/8/5n2/4Q3/8/8/4K3 b - - 0 30", Color::White,
       {"Le roi adverse est en échec.", "Le joueur a 6 point(s) de matériel de plus.",
        "Fourchette du joueur : dame e4 attaque cavalier f5 et roi e8.",
        "Pièce adverse attaquée et non défendue : cavalier f5 (par dame e4)."}},
      {"not a position", "8/8/8/8/8/8/8/8 w - - 0 1", Color::White, {}},
  };
  // Each case runs under its own trace name, and the whole list is compared, so both order and
  // wording matter.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(positionFacts(c.fen, c.player), c.facts);
  }
}

TEST(PositionFacts, NoMoreThanFourteen) {
  // Sixteen pawns each attacked and undefended: seventeen sentences before the cut.
  const auto facts = positionFacts("4k3/8/p1p1p1p1/1P1P1P1P/1p1p1p1p/P1P1P1P1/8/4K3 w - - 0 30", Color::White);
  // Sixteen attacked pawns plus the material line make 17 sentences. The cap keeps the first 14,
  // so the list ends partway through the opponent's pawns, at a6.
  ASSERT_EQ(facts.size(), 14u);
  EXPECT_EQ(facts.back(), "Pièce adverse attaquée et non défendue : pion a6 (par pion b5).");
}

TEST(DescribeBoard, EveryPieceGroupedByKind) {
  // Pieces are grouped by kind in the order king, queen, rook, bishop, knight, pawn, and the side
  // to move comes last; an unreadable FEN gives an empty string.
  EXPECT_EQ(describeBoard(kStart),
            "Blancs : roi e1, dame d1, tour a1 h1, fou c1 f1, cavalier b1 g1, pion a2 b2 c2 d2 e2 f2 g2 h2. "
            "Noirs : roi e8, dame d8, tour a8 h8, fou c8 f8, cavalier b8 g8, pion a7 b7 c7 d7 e7 f7 g7 h7. "
            "Trait aux Blancs.");
  EXPECT_EQ(describeBoard("4k3/1r6/3N4/8/8/8/8/4K3 b - - 0 30"),
            "Blancs : roi e1, cavalier d6. Noirs : roi e8, tour b7. Trait aux Noirs.");
  EXPECT_EQ(describeBoard("not a fen"), "");
}

struct MentionCase {
  const char* name;
  const char* answer;
  std::vector<AllowedMove> allowed;
  std::vector<std::string> ungrounded;
};

TEST(UngroundedMentions, WhatTheBoardAndTheAllowedMovesSupport) {
  const std::string afterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
  // A mention is a piece word and a square, with plurals, colour words and the prepositions en,
  // sur, vers, depuis or à allowed between. Case and accents are folded, repeats are reported
  // once, and the text is reported as written, dash included. Colour is ignored: a black queen on
  // d1 passes because a queen stands there. An allowed move grounds its squares, but one from an
  // empty square grounds nothing. Piece mentions come before move mentions, and unmatched words
  // such as fou4, tourelle, a9 or roie are not mentions.
  const MentionCase cases[] = {
      {"a piece where it stands", "Ta dame blanche en d1 reste à l'abri.", {}, {}},
      {"the colour word is not compared", "La dame noire en d1 est bien placée.", {}, {}},
      {"a rook where there is none", "Ta tour en h5 attaque tout.", {}, {"tour h5"}},
      {"plural, colour and preposition forms", "Les cavaliers blancs vers f3 et les fous noirs depuis c5.", {},
       {"cavalier f3", "fou c5"}},
      {"an allowed move names its squares", "Le cavalier sur f3 contrôle le centre, puis g1-f3.",
       {{kStart, "g1f3"}}, {}},
      {"a move text not allowed", "Joue e2-e4 ou d2 – d4.", {{kStart, "e2e4"}}, {"d2 – d4"}},
      {"capitals, accents and the same mention twice", "À ta place, la TOUR À H5 puis la tour à h5.", {},
       {"tour h5"}},
      {"not a mention", "Ce fou4 et cette tourelle en a9 ne comptent pas, ni roie e1.", {}, {}},
      {"an allowed move from an empty square adds nothing", "La tour en e4 bouge.", {{kStart, "e4e5"}},
       {"tour e4"}},
      {"pieces first, then moves", "Après e7-e5, le roi en e4 est perdu.", {}, {"roi e4", "e7-e5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(findUngroundedMentions(c.answer, kStart, c.allowed), c.ungrounded);
  }
  // Pieces are read from the discussed position, not the start.
  EXPECT_EQ(findUngroundedMentions("Le pion en e4 avance.", afterE4, {}), std::vector<std::string>{});
  // When the position cannot be read nothing can be checked, so nothing is reported.
  EXPECT_EQ(findUngroundedMentions("La tour en h5.", "not a fen", {}), std::vector<std::string>{});
}

TEST(CoachPrompt, EveryLineOfAFullRequest) {
  CoachRequest request;
  request.fen = kStart;
  request.lastMoveSan = "e4";
  request.bestMoveSan = "Nf3";
  request.pvSan = {"Nf3", "Nc6"};
  request.openingName = "Partie du pion roi";
  request.evalCp = 35;
  request.classification = "mistake";
  request.question = "Quel est mon plan ?";
  request.boardText = "Blancs : roi e1. Noirs : roi e8. Trait aux Blancs.";
  request.facts = {"Matériel égal.", "Le roi adverse est encore au centre."};
  request.planText = {"Le cavalier g1 va en f3", "Le cavalier b8 va en c6"};
  request.bestMoveText = "Le cavalier g1 va en f3";
  request.lastMoveText = "Le pion e2 va en e4";
  request.playerColor = Color::Black;
  request.history = {{"player", "Bonjour"}, {"coach", "Salut !"}};

  const CoachPrompt prompt = buildCoachPrompt(request);
  EXPECT_EQ(prompt.system,
            "Tu es le Coach d'Échecs officiel de Pawnforge (niveau Maître FIDE pédagogue).\n"
            "RÈGLE ABSOLUE : Ne calcule jamais de variantes au hasard. Appuie-toi UNIQUEMENT sur l'évaluation et le "
            "meilleur coup Stockfish fournis dans le contexte.\n"
            "Réponds en français, directement au joueur (tutoiement), en 2 à 5 phrases simples et concrètes.\n"
            "Écris toujours les coups en toutes lettres (exemple : « cavalier en f3 »), jamais en notation abrégée.\n"
            "Tu rédiges à partir des FAITS VÉRIFIÉS fournis : n'invente aucune menace, aucune case, aucun coup. Si "
            "les faits ne répondent pas à la question, dis-le.");
  // With worded fields present, boardText replaces the FEN line, lastMoveText and bestMoveText
  // replace their SAN, and planText replaces the PV, joined with " ; puis ". Facts become dash
  // lines under their header, history roles become Joueur and Coach labels, and evalCp 35 prints
  // as 0.35 pawns.
  EXPECT_EQ(prompt.user,
            "Pièces sur l'échiquier — Blancs : roi e1. Noirs : roi e8. Trait aux Blancs.\n"
            "Le joueur que tu conseilles a les Noirs.\n"
            "Ouverture reconnue : Partie du pion roi\n"
            "Dernier coup joué : Le pion e2 va en e4\n"
            "Verdict moteur : mistake\n"
            "Évaluation exacte Stockfish : 0.35 pions (du point de vue des Blancs)\n"
            "Meilleur coup calculé par Stockfish : Le cavalier g1 va en f3\n"
            "FAITS VÉRIFIÉS :\n"
            "- Matériel égal.\n"
            "- Le roi adverse est encore au centre.\n"
            "Suite probable selon Stockfish : Le cavalier g1 va en f3 ; puis Le cavalier b8 va en c6\n"
            "Joueur (avant) : Bonjour\n"
            "Coach (avant) : Salut !\n"
            "Question du joueur : Quel est mon plan ?");
}

TEST(CoachPrompt, BareRequestAndHintLevels) {
  CoachRequest request;
  request.fen = kStart;
  request.pvSan = {"e4", "e5"};
  request.bestMoveSan = "e4";
  request.lastMoveSan = "Nf3";
  request.evalCp = -120;
  // Without worded fields the user prompt falls back to the raw FEN, the SAN moves and a
  // space-joined PV. With no question it ends on a standing request to explain the engine's move;
  // -120 cp prints as -1.20.
  EXPECT_EQ(buildCoachPrompt(request).user,
            std::string("Position FEN : ") + kStart +
                "\nDernier coup joué : Nf3"
                "\nÉvaluation exacte Stockfish : -1.20 pions (du point de vue des Blancs)"
                "\nMeilleur coup calculé par Stockfish : e4"
                "\nSuite optimale Stockfish (PV) : e4 e5"
                "\nExplique clairement pourquoi le coup de Stockfish est fort et quels sont les plans.");
  const std::string base = buildCoachPrompt(request).system;
  request.hintLevel = 1;
  EXPECT_EQ(buildCoachPrompt(request).system,
            base + "\nMODE INDICE NIVEAU 1 : Donne uniquement une piste stratégique ou la zone de l'échiquier à "
                   "regarder, SANS révéler ni la pièce ni la case.");
  request.hintLevel = 2;
  EXPECT_EQ(buildCoachPrompt(request).system,
            base + "\nMODE INDICE NIVEAU 2 : Indique quelle pièce mérite l'attention, SANS donner la case d'arrivée.");
  request.hintLevel = 3;
  // Only hint levels 1 and 2 add a line; level 3 leaves the system prompt unchanged.
  EXPECT_EQ(buildCoachPrompt(request).system, base);
  EXPECT_EQ(pawnsText(0), "0.00");
  // pawnsText takes centipawns and prints two decimals, and -0.1 cp comes out as 0.00 with no
  // minus sign.
  EXPECT_EQ(pawnsText(-0.1), "0.00");
  EXPECT_EQ(pawnsText(250), "2.50");
}

}  // namespace
}  // namespace pawnforge::coach

namespace pawnforge::coach {
namespace {

TEST(CoachReply, RetryFactsAdviceAndTheMovesARequestNames) {
  // retryQuestion appends the rejected mentions, comma-joined, inside a parenthesised instruction.
  // withEngineAdvice adds a full stop after the advice and leaves the text alone when there is
  // none.
  EXPECT_EQ(retryQuestion("Quel plan ?", {"tour h5", "e2-e4"}),
            "Quel plan ?\n(Ta réponse précédente citait des éléments faux : tour h5, e2-e4. Recommence sans eux.)");
  EXPECT_EQ(factsReply({"Matériel égal.", "Le roi adverse est encore au centre."}),
            "Voici ce qui est sûr dans cette position :\n• Matériel égal.\n• Le roi adverse est encore au centre.");
  EXPECT_EQ(withEngineAdvice("Joue vite.", std::string("Le pion e2 avance en e4")),
            "Joue vite.\n\nStockfish conseille : Le pion e2 avance en e4.");
  EXPECT_EQ(withEngineAdvice("Joue vite.", std::nullopt), "Joue vite.");

  CoachRequest request;
  request.fen = kStart;
  request.bestMoveSan = "Nf3";
  request.pvSan = {"e4", "e5", "Qxe5", "Nc6"};  // the third move is not legal: the walk stops there
  // The allowed moves are the best move from the request's FEN, then the PV played out from that
  // same FEN. e4 and e5 pass and Qxe5 is illegal, so the walk stops at three entries; each keeps
  // the FEN it was played from.
  const auto allowed = allowedMovesOf(request);
  ASSERT_EQ(allowed.size(), 3u);
  EXPECT_EQ(allowed[0].uci, "g1f3");
  EXPECT_EQ(allowed[2].uci, "e7e5");
  EXPECT_EQ(allowed[2].fenBefore, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
  // bestMoveWords prefers bestMoveText and otherwise words the SAN through describeMove. A SAN
  // that is illegal in the FEN, such as Nf6 for White at the start, gives nothing.
  EXPECT_EQ(bestMoveWords(request), describeMove(kStart, "g1f3"));
  request.bestMoveText = "Le cavalier va en f3";
  EXPECT_EQ(bestMoveWords(request), "Le cavalier va en f3");
  request.bestMoveText.reset();
  request.bestMoveSan = "Nf6";
  EXPECT_EQ(bestMoveWords(request), std::nullopt);
}

}  // namespace
}  // namespace pawnforge::coach
