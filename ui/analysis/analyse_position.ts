// A full analysis of one position: the page drives the analyser (local engine or other), the
// core assembles the result.
import { core, unwrap } from '../core/core';
import type { AnalysisRequest, AnalysisResult, LineAnalysis } from '../core/types';

/** Any engine, local or remote, answering one search as engine lines. */
export type LineAnalyser = (fen: string, depth: number, multipv: number) => Promise<LineAnalysis>;

/** Awaits the analyser; its failure propagates unchanged. */
export async function analysePosition(analyser: LineAnalyser, request: AnalysisRequest): Promise<AnalysisResult> {
  const analysis = await analyser(request.fen, request.depth, request.multipv);
  return unwrap(core().assembleAnalysis(request, analysis));
}
