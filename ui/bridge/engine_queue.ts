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

  /** Runs `job` after every earlier job; rejects with an AbortError if `signal` fired first. */
  run<T>(signal: AbortSignal | undefined, job: () => Promise<T>): Promise<T> {
    const turn = this.tail.then(
      () => (signal?.aborted ? Promise.reject(abortError()) : job()),
    );
    this.tail = turn.catch(() => undefined);
    return turn;
  }
}

export const localEngineQueue = new EngineQueue();
