/*
 * Picks the bot's move from the engine's candidates. It keeps the legal ones and drops any that
 * fall more than an Elo-dependent window below the best. The rest are scored by eval gap, a
 * playstyle bonus and random noise whose size also depends on Elo. The top score wins and gets a
 * random flavor line from the style. toleranceWindow and noiseAmplitude clamp to 400–3200 and
 * shrink as Elo rises.
 */
#include "bots/rank_candidates.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "bots/playstyles.h"
#include "chess/notation.h"
#include "chess/rules.h"

namespace pawnforge::bots {

using chess::Color;
using chess::Position;
using chess::Role;

namespace {

// Nearest integer, halves up.
int roundHalfUp(double x) { return static_cast<int>(std::floor(x + 0.5)); }

// The king counts 0, so material totals only cover pieces that can be captured.
int botValue(Role role) {
  switch (role) {
    case Role::Pawn: return 1;
    case Role::Knight: return 3;
    case Role::Bishop: return 3;
    case Role::Rook: return 5;
    case Role::Queen: return 9;
    case Role::King: return 0;
  }
  return 0;
}

int material(const Position& pos, Color side) {
  int total = 0;
  for (int r = 0; r < chess::kRoleCount; ++r)
    total += botValue(static_cast<Role>(r)) * chess::popcount(pos.pieces(side, static_cast<Role>(r)));
  return total;
}

struct Scored {
  RankedChoice choice;
  double score;
};

// Each style axis gets a raw score weighted by (weight - 1), so a weight of 1 adds nothing and a
// weight below 1 turns that axis into a penalty.
double styleBonus(const Position& pos, const chess::Move& move, const std::string& san, const StyleWeights& w) {
  const Color mover = pos.turn();
  const Color opponent = chess::opposite(mover);
  const Role piece = pos.pieceAt(move.from)->role;
  const bool castling = san.starts_with("O-O");
  // Castling written king-onto-rook lands the king on the c- or g-file.
  chess::Square destination = move.to;
  // In king-onto-rook castling the to-square holds the rook; the king goes to the g-file (6) when
  // the rook is to its right, and to the c-file (2) otherwise.
  if (castling) destination = chess::makeSquare(chess::fileOf(move.to) > chess::fileOf(move.from) ? 6 : 2,
                                                chess::rankOf(move.from));
  // Castling never counts as a capture, even though its to-square holds the mover's own rook.
  const bool capture = !castling && pos.pieceAt(move.to).has_value();
  const int totalBefore = material(pos, mover) + material(pos, opponent);
  const int queensBefore = chess::popcount(pos.byRole(Role::Queen));
  const chess::Bitboard opponentKing = pos.pieces(opponent, Role::King);

  Position after = pos;
  after.play(move);
  const bool check = after.isCheck();
  // Material that leaves the board on this move, counted over both sides; capturing a knight gives
  // 3.
  const int traded = totalBefore - (material(after, mover) + material(after, opponent));
  const bool queenTaken = chess::popcount(after.byRole(Role::Queen)) < queensBefore;
  const int rank = chess::rankOf(destination);
  const int relativeRank = mover == Color::White ? rank : 7 - rank;

  double kingAttack = check ? 85 : 0;
  if (opponentKing) {
    chess::Square king = chess::lsb(opponentKing);
    // Manhattan distance from the destination to the enemy king; each step under 8 adds 10, so a
    // distance of 2 adds 60.
    int distance = std::abs(chess::fileOf(king) - chess::fileOf(destination)) + std::abs(chess::rankOf(king) - rank);
    kingAttack += 10 * std::max(0, 8 - distance);
  }
  // relativeRank counts from the mover's side, so 4 and above is the opponent's half.
  if (relativeRank >= 4) kingAttack += 28;

  double solidity = castling ? 115 : 0;
  int file = chess::fileOf(destination);
  // Ranks and files 2 to 5 form the central 4x4 block, c3 to f6.
  if (file >= 2 && file <= 5 && rank >= 2 && rank <= 5) solidity += 26;
  if ((piece == Role::Knight || piece == Role::Bishop) && relativeRank <= 3) solidity += 30;

  // Quiet moves lose 10 on this axis. Taking a queen adds 95 here but swings tension by -90
  // instead of +25.
  double simplification = 24.0 * traded + (queenTaken ? 95 : 0) - (capture ? 0 : 10);
  double tension = (check ? 45 : 0) + (queenTaken ? -90 : 25) + ((traded == 0 && relativeRank >= 3) ? 35 : 0);

  // Example: for aggressive, castling's solidity of 115 at weight 0.4 contributes -69.
  return (w.kingAttack - 1) * kingAttack + (w.solidity - 1) * solidity + (w.simplification - 1) * simplification +
         (w.tacticalTension - 1) * tension;
}

}  // namespace

// Depth steps up at 1000, 1700 and 2300. There is no clamping, so any rating below 1000 gets 6.
int searchDepthForElo(int elo) {
  if (elo < 1000) return 6;
  if (elo < 1700) return 9;
  if (elo < 2300) return 12;
  return 15;
}

int toleranceWindow(int elo) {
  elo = std::clamp(elo, 400, 3200);
  // The ratio falls from 1 at 400 to about 0.018 at 3200, so the window runs from 398 cp down to
  // 28; at 1200 it is 219.
  double ratio = (3250.0 - elo) / 2850.0;
  return roundHalfUp(370 * ratio * ratio + 28);
}

int noiseAmplitude(int elo) {
  elo = std::clamp(elo, 400, 3200);
  // At 400 this gives 62, at 1200 it gives 44, and it never goes below 3.
  return std::max(3, roundHalfUp((3200.0 - elo) / 45.0));
}

std::optional<RankedChoice> rankCandidates(std::string_view fen, const std::vector<Candidate>& candidates, int elo,
                                           std::string_view playstyle, const UniformSource& random) {
  auto pos = chess::tryPositionFromFen(fen);
  if (!pos) return std::nullopt;

  struct Legal {
    const Candidate* candidate;
    chess::Move move;
  };
  std::vector<Legal> legal;
  for (const auto& c : candidates) {
    auto move = chess::readUciMove(c.uci);
    // Candidates that fail to parse or are illegal here are dropped; each Legal entry points into
    // candidates.
    if (move && pos->isLegal(*move)) legal.push_back({&c, *move});
  }
  if (legal.empty()) return std::nullopt;

  // Clamped again, so out-of-range ratings rank like 400 or 3200.
  elo = std::clamp(elo, 400, 3200);
  int best = legal.front().candidate->evalCpMover;
  for (const auto& l : legal) best = std::max(best, l.candidate->evalCpMover);
  const int window = toleranceWindow(elo);
  const double amplitude = noiseAmplitude(elo);
  const StyleWeights& weights = playstyleOrDefault(playstyle).weights;

  std::vector<Scored> scored;
  for (const auto& l : legal) {
    // Candidates more than window centipawns below the best are skipped. The best always passes,
    // so scored is never empty.
    if (best - l.candidate->evalCpMover > window) continue;
    std::string san = chess::writeSan(*pos, l.move);
    // Noise is centred on zero and spans amplitude in total: at 44 it stays within about ±22.
    double noise = (random() - 0.5) * amplitude;
    // The eval gap weighs 0.55, so a move 100 cp worse starts 55 behind, and style bonus plus
    // noise can outweigh that.
    double score = (l.candidate->evalCpMover - best) * 0.55 + styleBonus(*pos, l.move, san, weights) + noise;
    scored.push_back({{l.candidate->uci, std::move(san), ""}, score});
  }
  // stable_sort keeps the engine's order among equal scores.
  std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) { return a.score > b.score; });
  RankedChoice choice = std::move(scored.front().choice);
  // The flavor line's draw comes after all the noise draws from the same random source.
  choice.flavorLine = std::string(botLine(playstyle, random));
  return choice;
}

}  // namespace pawnforge::bots
