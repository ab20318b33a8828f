// Chess.com's published-data API stood in for on loopback: the stand-in program writes its fixed
// players into a temporary folder, then serves them; its first line of output is its address.
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { ROOT } from './pawnforge_server.mjs';

const CANDIDATES = [`${ROOT}build/native/tests/chesscom-standin`, `${ROOT}build/bin/chesscom-standin`];

/** Starts the stand-in on its fixtures; `url` to give the server, `requests()` what it was asked, `stop()`. */
export async function startChessComStandIn() {
  const program = CANDIDATES.find((path) => existsSync(path));
  if (!program) throw new Error(`chesscom-standin missing (${CANDIDATES.join(' or ')}): run make native`);
  const fixtures = mkdtempSync(join(tmpdir(), 'pawnforge-chesscom-'));
  const written = spawnSync(program, ['--write-fixtures', fixtures], { stdio: ['ignore', 'ignore', 'inherit'] });
  if (written.status !== 0) throw new Error(`chesscom-standin --write-fixtures ended (${written.status})`);
  const child = spawn(program, ['--port', '0', '--fixtures', fixtures], { stdio: ['ignore', 'pipe', 'inherit'] });
  const lines = createInterface({ input: child.stdout });
  const url = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('chesscom-standin did not print its address')), 10000);
    child.once('exit', (code) => reject(new Error(`chesscom-standin ended (${code})`)));
    lines.once('line', (line) => {
      clearTimeout(timer);
      resolve(line.trim().replace(/\/$/, ''));
    });
  });
  // The request log goes on after the first line; it is read from /__requests, not from here.
  lines.on('line', () => {});
  return {
    url,
    async requests() {
      return (await fetch(`${url}/__requests`)).json();
    },
    async stop() {
      if (child.exitCode === null) {
        const ended = new Promise((resolve) => child.once('exit', resolve));
        child.kill('SIGTERM');
        await ended;
      }
      rmSync(fixtures, { recursive: true, force: true });
    },
  };
}
