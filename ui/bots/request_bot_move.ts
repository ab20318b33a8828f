// The bot's move: the core's two steps around one search of the local engine, else the
// Pawnforge server's bot endpoint.
import type { LineAnalyser } from '../analysis/analyse_position';
import { core, isFailure, unwrap } from '../core/core';
import { endpoint } from '../bridge/runtime';
import { localFirst, localLineAnalyser, readJsonObject, SERVER_TIME_LIMITS, serverFetch } from '../bridge/service';
import type { BotConfig, BotMove, BotMoveRequest, UniformSource } from '../core/types';

/**
 * Plan (book or search), one engine search, then the core's choice from its lines. Fails with
 * the core's text (unreadable FEN, finished game, no usable candidate) or the analyser's error.
 */
export async function chooseBotMove(
  analyser: LineAnalyser,
  request: BotMoveRequest,
  random: UniformSource = Math.random,
): Promise<BotMove> {
  const plan = unwrap(core().planBotMove(request, random));
  const answer = await analyser(plan.fen, plan.depth, plan.multipv);
  return unwrap(core().finishBotMove(request, plan, answer, random));
}

/**
 * The bot match's one entry point: the local engine first, the server when that fails (or in the
 * web mirror). The signal lets the match drop a move it no longer wants before the engine or the
 * server sees it.
 */
export function requestBotMove(
  serverUrl: string,
  fen: string,
  movesSan: string[],
  bot: BotConfig,
  signal?: AbortSignal,
): Promise<BotMove> {
  const request: BotMoveRequest = { fen, movesSan, bot };
  return localFirst(
    () => chooseBotMove((f, d, m) => localLineAnalyser(f, d, m, signal), request),
    async () => {
      const response = await serverFetch(endpoint(serverUrl, '/api/engine/bot-move'), {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(request),
        signal,
        timeoutMs: SERVER_TIME_LIMITS.analysis,
      });
      const failure = `Erreur calcul Bot (${response.status})`;
      if (!response.ok) throw new Error(failure);
      // A body the match could not play fails like a server error, never as a move.
      const move = core().readBotMove(await readJsonObject(response));
      if (isFailure(move)) throw new Error(failure);
      return move;
    },
  );
}
