// Whole-game review: the core plans the positions, the page has each one analysed in turn and
// the core assembles the review; the Pawnforge server computes the same record as a fallback.
import { core, unwrap } from '../core/core';
import type { GameReview, LineAnalysis, ReviewHeaders } from '../core/types';
import { requestEngineWork, type LineAnalyser } from '../bridge/service';

/** A server review of a long game runs up to 141 searches. */
export const REVIEW_TIME_LIMIT_MS = 300000;

/** Players, ratings, result and date from the PGN tags. */
export function readPgnHeaders(pgn: string): ReviewHeaders {
  return core().readPgnHeaders(pgn);
}

/**
 * Analyses the game's positions one after another (one line each, at the review depth) and
 * assembles the review. Fails as a whole when any analysis fails.
 */
export async function reviewGameLocally(analyser: LineAnalyser, pgn: string, onProgress?: ReviewProgress): Promise<GameReview> {
  const plan = unwrap(core().planReview(pgn));
  const analyses: LineAnalysis[] = [];
  if (plan.plies.length > 0) {
    for (const fen of plan.fens) {
      analyses.push(await analyser(fen, core().reviewDepth, 1));
      onProgress?.(analyses.length, plan.fens.length);
    }
  }
  return unwrap(core().assembleReview(plan, analyses));
}

/** Positions analysed so far out of all; a server review reports nothing until it answers. */
export type ReviewProgress = (done: number, total: number) => void;

/** The review of a game: the local engine first, the server when that fails (or in the web mirror). */
export function requestGameReview(serverUrl: string, pgn: string, signal?: AbortSignal, onProgress?: ReviewProgress): Promise<GameReview> {
  return requestEngineWork<GameReview>(serverUrl, {
    local: (analyser) => reviewGameLocally(analyser, pgn, onProgress),
    path: '/api/engine/game-review',
    body: { pgn },
    timeoutMs: REVIEW_TIME_LIMIT_MS,
    // A review without its plies or summaries would write empty accuracies into a saved game.
    answer: (status) => ({ failure: `Erreur Game Review (${status})`, read: (body) => core().readGameReview(body), errorField: true }),
  }, signal);
}
