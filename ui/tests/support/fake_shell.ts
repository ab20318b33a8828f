// A stand-in for the desktop shell's marker object: the native side is tested natively and in
// the real window; here the page's side of the contract is exercised (ordering, failures).
export interface Call {
  command: string;
  args: Record<string, unknown>;
}

type Handler = (args: Record<string, unknown>) => Promise<unknown>;

export class FakeShell {
  readonly files = new Map<string, string>();
  readonly unreadable = new Set<string>();
  readonly calls: Call[] = [];
  failNextWrites = 0;
  inFlightWrites = 0;
  maxInFlightWrites = 0;
  engine: Handler = async () => {
    throw new Error('Stockfish introuvable');
  };
  private gate: Promise<void> | null = null;
  private openGate: (() => void) | null = null;

  /** Holds every store write until `release`. */
  holdWrites(): void {
    this.gate = new Promise((resolve) => (this.openGate = resolve));
  }

  release(): void {
    this.openGate?.();
    this.gate = null;
  }

  writes(key?: string): string[] {
    return this.calls
      .filter((c) => c.command === 'store_write' && (key === undefined || c.args.key === key))
      .map((c) => String(c.args.contents));
  }

  invoke = async (command: string, args: Record<string, unknown> = {}): Promise<unknown> => {
    this.calls.push({ command, args });
    switch (command) {
      case 'store_read': {
        const key = String(args.key);
        if (this.unreadable.has(key)) throw new Error('stream did not contain valid UTF-8');
        return this.files.get(key) ?? null;
      }
      case 'store_write': {
        this.inFlightWrites += 1;
        this.maxInFlightWrites = Math.max(this.maxInFlightWrites, this.inFlightWrites);
        try {
          if (this.gate) await this.gate;
          await Promise.resolve();
          if (this.failNextWrites > 0) {
            this.failNextWrites -= 1;
            throw new Error('No space left on device (os error 28)');
          }
          this.files.set(String(args.key), String(args.contents));
          return null;
        } finally {
          this.inFlightWrites -= 1;
        }
      }
      case 'engine_analyze':
        return this.engine(args);
      default:
        throw new Error(`command ${command} not found`);
    }
  };
}

/** Puts the shell's marker object on the window (the page then runs as the desktop runtime). */
export function installShell(shell: FakeShell): void {
  (window as unknown as { __PAWNFORGE__?: unknown }).__PAWNFORGE__ = { invoke: shell.invoke };
}

export function removeShell(): void {
  delete (window as unknown as { __PAWNFORGE__?: unknown }).__PAWNFORGE__;
}
