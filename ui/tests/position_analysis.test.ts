// Continuous analysis of the shown position: one request in flight, the newest position replacing
// the one waiting, and a result applied only while its FEN is still the board's.
import { describe, expect, it } from 'vitest';
import type { AnalysisRequest, AnalysisResult } from '../core/types';
import { PositionAnalysis } from '../app/board_screen/position_analysis';

interface Call {
  request: AnalysisRequest;
  signal: AbortSignal;
  resolve: (fen?: string) => void;
  reject: (error: unknown) => void;
}

function harness() {
  const calls: Call[] = [];
  const applied: string[] = [];
  const errors: string[] = [];
  let board: string | null = null;
  const analysis = new PositionAnalysis(
    (request, signal) =>
      new Promise<AnalysisResult>((resolve, reject) => {
        calls.push({
          request,
          signal,
          resolve: (fen = request.fen) => resolve({ fen, turn: 'white', opening: null, lines: [], evalCpWhite: 0, mateWhite: null, winPercentWhite: 50 }),
          reject,
        });
      }),
    { shownFen: () => board, onResult: (result) => applied.push(result.fen), onError: (_e, request) => errors.push(request.fen) },
  );
  const show = (fen: string | null) => {
    board = fen;
    analysis.want(fen ? { fen, depth: 10, multipv: 3, movesSan: [] } : null);
  };
  const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
  return { calls, applied, errors, show, settle, analysis };
}

describe('PositionAnalysis', () => {
  it('keeps one request in flight and runs only the newest waiting position', async () => {
    const h = harness();
    h.show('A');
    h.show('B');
    h.show('C');
    expect(h.calls.map((c) => c.request.fen)).toEqual(['A']);
    expect(h.calls[0].signal.aborted).toBe(true);
    h.calls[0].resolve();
    await h.settle();
    expect(h.calls.map((c) => c.request.fen)).toEqual(['A', 'C']);
    expect(h.applied).toEqual([]);
    h.calls[1].resolve();
    await h.settle();
    expect(h.applied).toEqual(['C']);
    expect(h.analysis.busy).toBe(false);
  });

  it('drops a result whose position left the board while it ran, and asks once per position', async () => {
    const h = harness();
    h.show('A');
    h.show('A');
    expect(h.calls).toHaveLength(1);
    h.show(null);
    h.calls[0].resolve();
    await h.settle();
    expect(h.applied).toEqual([]);
    expect(h.calls).toHaveLength(1);
    // Coming back to the position asks again.
    h.show('A');
    h.calls[1].resolve();
    await h.settle();
    expect(h.applied).toEqual(['A']);
  });

  it('reports a failure only for the position still shown, and goes on with the next one', async () => {
    const h = harness();
    h.show('A');
    h.calls[0].reject(new Error('Le serveur Pawnforge ne répond pas (délai dépassé).'));
    await h.settle();
    expect(h.errors).toEqual(['A']);
    h.show('B');
    h.show('C');
    h.calls[1].reject(new Error('stale'));
    await h.settle();
    expect(h.errors).toEqual(['A']);
    h.calls[2].resolve();
    await h.settle();
    expect(h.applied).toEqual(['C']);
  });
});
