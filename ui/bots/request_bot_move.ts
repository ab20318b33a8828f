// The bot's move: the core's two steps around one search of the local engine, else the
// Pawnforge server's bot endpoint.
import { core, unwrap } from '../core/core';
import { requestEngineWork, SERVER_TIME_LIMITS, type LineAnalyser } from '../bridge/service';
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
  return requestEngineWork<BotMove>(serverUrl, {
    local: (analyser) => chooseBotMove(analyser, request),
    path: '/api/engine/bot-move',
    body: request,
    timeoutMs: SERVER_TIME_LIMITS.analysis,
    answer: (status) => ({ failure: `Erreur calcul Bot (${status})`, read: (body) => core().readBotMove(body), errorField: false }),
  }, signal);
}
