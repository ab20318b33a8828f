// The page's queue in front of the local engine: one request at a time, in order, an idle queue
// handing its job over at once, and a job given up before its turn never run.
import { describe, expect, it } from 'vitest';
import { EngineQueue } from '../bridge/engine_queue';

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('EngineQueue', () => {
  it('an idle queue starts the job before anything already waiting for a turn', async () => {
    const queue = new EngineQueue();
    const order: string[] = [];
    queueMicrotask(() => order.push('redraw'));
    const done = queue.run(undefined, async () => {
      order.push('engine');
      return 1;
    });
    expect(order).toEqual(['engine']);
    await expect(done).resolves.toBe(1);
  });

  it.each([
    ['resolves', (first: ReturnType<typeof deferred<number>>) => first.resolve(1)],
    ['fails', (first: ReturnType<typeof deferred<number>>) => first.reject(new Error('moteur'))],
  ])('a second job waits until the first %s, then runs', async (_how, settleFirst) => {
    const queue = new EngineQueue();
    const first = deferred<number>();
    const started: number[] = [];
    const one = queue.run(undefined, () => {
      started.push(1);
      return first.promise;
    });
    const two = queue.run(undefined, async () => {
      started.push(2);
      return 2;
    });
    one.catch(() => undefined);
    await flush();
    expect(started).toEqual([1]);
    settleFirst(first);
    await expect(two).resolves.toBe(2);
    expect(started).toEqual([1, 2]);
    // Idle again: the next job starts at once.
    void queue.run(undefined, async () => started.push(3));
    expect(started).toEqual([1, 2, 3]);
  });

  it('a job given up before its turn never runs; a job that throws fails only itself', async () => {
    const queue = new EngineQueue();
    const first = deferred<number>();
    const ran: string[] = [];
    const one = queue.run(undefined, () => first.promise);
    const controller = new AbortController();
    const dropped = queue.run(controller.signal, async () => ran.push('dropped'));
    const broken = queue.run(undefined, () => {
      throw new Error('illisible');
    });
    const last = queue.run(undefined, async () => ran.push('last'));
    controller.abort();
    first.resolve(1);
    await expect(one).resolves.toBe(1);
    await expect(dropped).rejects.toMatchObject({ name: 'AbortError' });
    await expect(broken).rejects.toThrow('illisible');
    await last;
    expect(ran).toEqual(['last']);
    // Given up before it was even asked: refused without running.
    const gone = new AbortController();
    gone.abort();
    await expect(queue.run(gone.signal, async () => ran.push('never'))).rejects.toMatchObject({ name: 'AbortError' });
    expect(ran).toEqual(['last']);
  });
});
