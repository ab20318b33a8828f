// Whole-game review: the core plans the positions, the page has each one analysed in turn and
// the core assembles the review; the Pawnforge server computes the same record as a fallback.
import { core, isFailure, unwrap } from '../core/core';
import type { GameReview, LineAnalysis, ReviewHeaders } from '../core/types';
import { endpoint } from '../bridge/runtime';
import { localFirst, localLineAnalyser, readJsonObject, serverFetch } from '../bridge/service';
import type { LineAnalyser } from './analyse_position';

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
export async function reviewGameLocally(analyser: LineAnalyser, pgn: string): Promise<GameReview> {
  const plan = unwrap(core().planReview(pgn));
  const analyses: LineAnalysis[] = [];
  if (plan.plies.length > 0) {
    for (const fen of plan.fens) analyses.push(await analyser(fen, core().reviewDepth, 1));
  }
  return unwrap(core().assembleReview(plan, analyses));
}

function errorField(body: Record<string, unknown> | null): string | null {
  if (!body || !('error' in body) || body.error == null) return null;
  return typeof body.error === 'string' ? body.error : '';
}

/** The review of a game: the local engine first, the server when that fails (or in the web mirror). */
export function requestGameReview(serverUrl: string, pgn: string, signal?: AbortSignal): Promise<GameReview> {
  return localFirst(
    () => reviewGameLocally((f, d, m) => localLineAnalyser(f, d, m, signal), pgn),
    async () => {
      const response = await serverFetch(endpoint(serverUrl, '/api/engine/game-review'), {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ pgn }),
        signal,
        timeoutMs: REVIEW_TIME_LIMIT_MS,
      });
      const fallback = `Erreur Game Review (${response.status})`;
      // A body that is not a JSON object gives the French text, never a parser message.
      const body = await readJsonObject(response);
      const error = errorField(body);
      if (!response.ok || error !== null) throw new Error(error || fallback);
      // A review without its plies or summaries would write empty accuracies into a saved game.
      const review = core().readGameReview(body);
      if (isFailure(review)) throw new Error(fallback);
      return review;
    },
  );
}
