// One page-side queue in front of the local engine: requests reach it one at a time, and a
// request whose caller gave up (abort signal fired) before its turn never reaches it, so stepping
// through a game does not stack minutes of searches in front of the next one that matters.

export function abortError(): Error {
  return typeof DOMException === 'function'
    ? (new DOMException('La requête a été annulée.', 'AbortError') as Error)
    : Object.assign(new Error('La requête a été annulée.'), { name: 'AbortError' });
}

export function isAbortError(error: unknown): boolean {
  return typeof error === 'object' && error !== null && (error as { name?: unknown }).name === 'AbortError';
}

export class EngineQueue {
  private tail: Promise<unknown> = Promise.resolve();
  /** Jobs handed to `run` and not yet settled. */
  private unsettled = 0;

  /** Runs `job` after every earlier job; rejects with an AbortError if `signal` fired first. */
  run<T>(signal: AbortSignal | undefined, job: () => Promise<T>): Promise<T> {
    const start = (): Promise<T> => {
      if (signal?.aborted) return Promise.reject(abortError());
      try {
        return job();
      } catch (error) {
        return Promise.reject(error);
      }
    };
    // An idle queue starts the job at once: waiting for a later turn would put the page's
    // pending redraw in front of the engine request (the bot's answer comes that much later).
    const turn = this.unsettled === 0 ? start() : this.tail.then(start);
    this.unsettled += 1;
    const settled = () => {
      this.unsettled -= 1;
    };
    this.tail = turn.then(settled, settled);
    return turn;
  }
}

export const localEngineQueue = new EngineQueue();
