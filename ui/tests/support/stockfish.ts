// A real Stockfish spoken to from node with the native engine's exchange, so a stand-in desktop
// shell can answer `engine_analyze` with what the desktop would: the handshake (uci/uciok,
// Threads, Hash 64), then per search MultiPV, isready/readyok, position, go depth … movetime 8000,
// and the lines from there up to bestmove.
import { spawn, type ChildProcessWithoutNullStreams } from 'node:child_process';
import { existsSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const binDir = resolve(dirname(fileURLToPath(import.meta.url)), '../../../build/bin');
export const stockfishPath = `${binDir}/stockfish`;
export const hasStockfish = existsSync(stockfishPath);

export class Stockfish {
  private readonly process: ChildProcessWithoutNullStreams;
  private pending = '';
  private lines: string[] = [];
  private waiter: (() => void) | null = null;
  private ended = false;
  private busy: Promise<unknown> = Promise.resolve();

  private constructor() {
    this.process = spawn(stockfishPath, [], { stdio: ['pipe', 'pipe', 'pipe'] });
    this.process.stdout.setEncoding('utf8');
    this.process.stdout.on('data', (chunk: string) => {
      this.pending += chunk;
      let newline: number;
      while ((newline = this.pending.indexOf('\n')) >= 0) {
        this.lines.push(this.pending.slice(0, newline).trim());
        this.pending = this.pending.slice(newline + 1);
      }
      this.waiter?.();
    });
    this.process.on('exit', () => {
      this.ended = true;
      this.waiter?.();
    });
  }

  /** Started with the given thread count, as the command-line pool (1) or the desktop (2) does. */
  static async start(threads: number): Promise<Stockfish> {
    const engine = new Stockfish();
    engine.send('uci');
    await engine.readUntil('uciok');
    engine.send(`setoption name Threads value ${threads}`);
    engine.send('setoption name Hash value 64');
    return engine;
  }

  /** One search, one at a time (the native engine lock). */
  analyze(fen: string, depth: number, multipv: number): Promise<string[]> {
    const turn = this.busy.then(async () => {
      this.send(`setoption name MultiPV value ${Math.min(Math.max(multipv, 1), 6)}`);
      this.send('isready');
      await this.readUntil('readyok');
      this.send(`position fen ${fen}`);
      this.send(`go depth ${Math.min(Math.max(depth, 1), 22)} movetime 8000`);
      return this.readUntil('bestmove');
    });
    this.busy = turn.catch(() => undefined);
    return turn;
  }

  stop(): void {
    this.process.kill();
  }

  private send(command: string): void {
    this.process.stdin.write(`${command}\n`);
  }

  private async readUntil(prefix: string): Promise<string[]> {
    const read: string[] = [];
    for (;;) {
      while (this.lines.length > 0) {
        const line = this.lines.shift()!;
        read.push(line);
        if (line.startsWith(prefix)) return read;
      }
      if (this.ended) throw new Error("Stockfish s'est arrêté");
      await new Promise<void>((resolve) => (this.waiter = resolve));
      this.waiter = null;
    }
  }
}
