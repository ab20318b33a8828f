// Continuous analysis of the position a board screen shows. One request is in flight at a time;
// a newer position replaces the one waiting (never stacking searches in front of the engine),
// and a result is applied only when its FEN is still the board's when it arrives.
import type { AnalysisRequest, AnalysisResult } from '../../core/types';
import { isAbortError } from '../../bridge/engine_queue';

export type AnalysisRunner = (request: AnalysisRequest, signal: AbortSignal) => Promise<AnalysisResult>;

export interface PositionAnalysisHooks {
  /** The FEN the board shows now (null when no analysis is wanted). */
  shownFen: () => string | null;
  onResult: (result: AnalysisResult) => void;
  onError?: (error: unknown, request: AnalysisRequest) => void;
}

export class PositionAnalysis {
  private running: { request: AnalysisRequest; abort: AbortController } | null = null;
  private waiting: AnalysisRequest | null = null;
  private lastAsked: string | null = null;

  constructor(
    private readonly run: AnalysisRunner,
    private readonly hooks: PositionAnalysisHooks,
  ) {}

  /** The shown position changed (or null: no analysis wanted any more). */
  want(request: AnalysisRequest | null): void {
    const key = request ? `${request.fen}|${request.depth}|${request.multipv}` : null;
    if (key === this.lastAsked) return;
    this.lastAsked = key;
    this.waiting = request;
    if (this.running) {
      // The search under way is now stale: a server request stops at once, a local search ends
      // on its own and its result is dropped.
      this.running.abort.abort();
      return;
    }
    this.startWaiting();
  }

  /** True while a request is in flight. */
  get busy(): boolean {
    return this.running !== null;
  }

  private startWaiting(): void {
    const request = this.waiting;
    this.waiting = null;
    if (!request) return;
    const abort = new AbortController();
    this.running = { request, abort };
    this.run(request, abort.signal).then(
      (result) => {
        if (result.fen === this.hooks.shownFen()) this.hooks.onResult(result);
      },
      (error: unknown) => {
        if (!abort.signal.aborted && !isAbortError(error) && request.fen === this.hooks.shownFen()) this.hooks.onError?.(error, request);
      },
    ).finally(() => {
      this.running = null;
      this.startWaiting();
    });
  }
}
