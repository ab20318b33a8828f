// What the desktop window checks share inside Xvfb: the application under test with its log,
// the page's report read from the native store, bounded waits on it, and real X pointer input
// (xdotool) aimed at board squares.
import { spawn, execFileSync } from 'node:child_process';
import { readFileSync, openSync } from 'node:fs';

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
export const xdotool = (...args) => execFileSync('xdotool', args.map(String)).toString().trim();

export function startWindow(app, reportFile, out) {
  const log = openSync(`${out}/app.log`, 'w');
  const child = spawn(app, [], { stdio: ['ignore', log, log] });

  function report() {
    try {
      return JSON.parse(readFileSync(reportFile, 'utf8'));
    } catch {
      return null;
    }
  }

  /** Waits (bounded) until the page's report satisfies `test`; answers the last report. */
  async function until(what, test, limitMs = 60000) {
    const started = Date.now();
    for (;;) {
      const now = report();
      if (now && test(now)) return now;
      if (child.exitCode !== null) throw new Error(`the application ended (${child.exitCode}) while waiting for ${what}`);
      if (Date.now() - started > limitMs) throw new Error(`no ${what}; last report: ${JSON.stringify(now)}`);
      await sleep(100);
    }
  }

  return { child, report, until };
}

/** The id of the application's visible window, once it is mapped. */
export const findWindow = () => xdotool('search', '--sync', '--onlyvisible', '--name', 'Pawnforge').split('\n')[0];

/** Screen coordinates of a square's centre, from the board rectangle the page reports (White at the bottom). */
export function squareCentre(state, square) {
  const { x, y, width } = state.board;
  const side = width / 8;
  const file = square.charCodeAt(0) - 97;
  const rank = Number(square[1]) - 1;
  return [Math.round(x + side * (file + 0.5)), Math.round(y + side * (7 - rank + 0.5))];
}
