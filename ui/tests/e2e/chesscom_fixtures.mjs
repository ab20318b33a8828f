// Chess.com's published-data API stood in for in the page's end-to-end checks. The fixtures are
// written by the stand-in program itself (`chesscom-standin --write-fixtures DIR`), the same files
// the server's tests and the bench use, and served on a loopback port; point the server at it with
// `--chesscom-api URL`. Needs `make native`.
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { ROOT } from './support/pawnforge_server.mjs';

export const STANDIN = `${ROOT}build/native/tests/chesscom-standin`;

// The players of the fixtures (see server/tests/chesscom_fixtures.h).
export const PLAYERS = {
  // Avatar, title "FM", country "FR", ratings bullet 2105 / blitz 2230 / rapid 2301; 30 games over
  // 2026-09..11, the six newest short ones (ids below, newest last), the newest a Chess960 game.
  titled: 'LunaVerte',
  // No avatar, title or country; only a rapid rating (1333); three games.
  bare: 'Pionnier',
  // 60 longer games over three months.
  bench: 'Marathonien',
  // Every request answered 429.
  throttled: 'presse',
  // No such player (404).
  unknown: 'fantome',
};
export const KNOWN_GAME_IDS = ['900000001', '900000002', '900000003', '900000004', '900000005', '900000006'];

function requireStandIn() {
  if (!existsSync(STANDIN)) throw new Error(`${STANDIN} missing: run make native`);
}

// Writes the fixtures into `dir` (created if needed).
export function writeChessComFixtures(dir) {
  requireStandIn();
  execFileSync(STANDIN, ['--write-fixtures', dir]);
}

// Writes the fixtures into a fresh temporary folder and serves them:
// { url, dir, requests() → {count, requests: [{path, status, userAgent, ifNoneMatch, ifModifiedSince}]}, stop() }.
export async function startChessComStandIn() {
  requireStandIn();
  const dir = mkdtempSync(join(tmpdir(), 'pf-chesscom-'));
  writeChessComFixtures(dir);
  const child = spawn(STANDIN, ['--port', '0', '--fixtures', dir], { stdio: ['ignore', 'pipe', 'inherit'] });
  const lines = createInterface({ input: child.stdout });
  const url = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('chesscom-standin did not print its address')), 10000);
    child.once('exit', (code) => reject(new Error(`chesscom-standin ended (${code})`)));
    lines.once('line', (line) => {
      clearTimeout(timer);
      resolve(line.trim());
    });
  });
  // The request log that follows is read and dropped, so the stand-in never blocks on its pipe.
  lines.on('line', () => {});
  return {
    url,
    dir,
    async requests() {
      return (await fetch(`${url}/__requests`)).json();
    },
    async stop() {
      if (child.exitCode === null) {
        const ended = new Promise((resolve) => child.once('exit', resolve));
        child.kill('SIGTERM');
        await ended;
      }
      rmSync(dir, { recursive: true, force: true });
    },
  };
}
