// A full analysis of one position: the page drives the analyser (local engine or other), the
// core assembles the result; `requestAnalysis` runs it local first, else on the server.
import { core, unwrap } from '../core/core';
import type { AnalysisRequest, AnalysisResult } from '../core/types';
import { requestEngineWork, SERVER_TIME_LIMITS, type LineAnalyser } from '../bridge/service';

/** Awaits the analyser; its failure propagates unchanged. */
export async function analysePosition(analyser: LineAnalyser, request: AnalysisRequest): Promise<AnalysisResult> {
  const analysis = await analyser(request.fen, request.depth, request.multipv);
  return unwrap(core().assembleAnalysis(request, analysis));
}

/**
 * A full analysis of one position: local engine first, else the server. The signal only cancels
 * the server request and keeps a waiting one from the engine; a late local result is matched to
 * its position by the caller (by FEN).
 */
export function requestAnalysis(
  serverUrl: string,
  fen: string,
  movesSan: string[] = [],
  depth = 13,
  multipv = 3,
  signal?: AbortSignal,
): Promise<AnalysisResult> {
  const request: AnalysisRequest = { fen, depth, multipv, movesSan };
  return requestEngineWork<AnalysisResult>(serverUrl, {
    local: (analyser) => analysePosition(analyser, request),
    path: '/api/engine/analyze',
    body: request,
    timeoutMs: SERVER_TIME_LIMITS.analysis,
    answer: (status) => ({ failure: `Erreur moteur Stockfish (${status})`, read: (body) => core().readAnalysisResult(body), errorField: false }),
  }, signal);
}
