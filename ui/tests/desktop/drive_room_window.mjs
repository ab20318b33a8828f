// Inside Xvfb: an online game between the desktop window and a Chromium player through the real
// Pawnforge server on the loopback. The window (its test build, pointed at that server by its
// settings) creates the room; the Chromium player types the code and joins; they play the
// shortest mate (1. f3 e5 2. g4 Qh4#), the window's moves with real X pointer input (xdotool),
// Chromium's with Playwright's mouse; both must show the result, and the window's library must
// hold the finished game on disk. Screenshots of the window at the start, mid-game and at the end.
//   node drive_room_window.mjs APP STORE_DIR OUTPUT_DIR
import { execFileSync } from 'node:child_process';
import { existsSync, writeFileSync } from 'node:fs';
import assert from 'node:assert/strict';
import { chromium } from 'playwright-core';
import { CHROMIUM } from '../e2e/support/browser.mjs';
import { startAppServer } from '../e2e/support/app_server.mjs';
import { clickMove } from '../e2e/support/board_page.mjs';
import { check, failRun, finish } from './named_checks.mjs';
import { findWindow, sleep, startWindow, xdotool } from './window_driver.mjs';

const [app, store, out] = process.argv.slice(2);
const FOOLS_MATE = [['f2', 'f3'], ['e7', 'e5'], ['g2', 'g4'], ['d8', 'h4']];
const RESULT = 'Victoire des Noirs (échec et mat)';
// The position after each move of the game (placement and side to move).
const AFTER = [
  'rnbqkbnr/pppppppp/8/8/8/5P2/PPPPP1PP/RNBQKBNR b',
  'rnbqkbnr/pppp1ppp/8/4p3/8/5P2/PPPPP1PP/RNBQKBNR w',
  'rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b',
  'rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w',
];

function screenshot(name) {
  try {
    execFileSync('import', ['-window', 'root', `${out}/${name}`]);
  } catch {
    // reported by the checks
  }
}

/** Screen coordinates of a square's centre on the window's board, from its box and orientation. */
function squareCentre(state, square) {
  const { x, y, width } = state.board;
  const side = width / 8;
  const file = square.charCodeAt(0) - 97;
  const rank = Number(square[1]) - 1;
  const column = state.orientation === 'white' ? file : 7 - file;
  const row = state.orientation === 'white' ? 7 - rank : rank;
  return [Math.round(x + side * (column + 0.5)), Math.round(y + side * (row + 0.5))];
}

const server = await startAppServer();
// The window's settings: the loopback server as its server, no animation, a name of its own.
writeFileSync(`${store}/pawnforge_settings_v1.json`, JSON.stringify({ serverUrl: server.url, name: 'Fenêtre', animationMs: 0, muted: true, confirmResign: false }));
const { child, until } = startWindow(app, `${store}/pawnforge_probe_report_v1.json`, out);
const browser = await chromium.launch({
  executablePath: CHROMIUM,
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});

const seen = {};
try {
  const created = await until('the room created in the window', (s) => s.error || (s.phase === 'created' && s.code), 90000);
  if (created.error) throw new Error(created.error);
  const windowId = findWindow();
  screenshot('room-window-created.png');
  seen.code = created.code;
  seen.waitingText = created.moves.length === 0;

  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  const page = await context.newPage();
  const pageErrors = [];
  page.on('pageerror', (error) => pageErrors.push(error.message));
  await page.goto(`${server.url}/`);
  await page.evaluate((s) => localStorage.setItem('pawnforge_settings_v1', JSON.stringify(s)), { name: 'Chromium', serverUrl: server.url, animationMs: 0, confirmResign: false });
  await page.goto(`${server.url}/`);
  const field = page.locator('input[placeholder="Code reçu (PF-4821)"]');
  await field.fill(created.code);
  await field.press('Enter');
  await page.waitForSelector('[data-room-resign]', { timeout: 20000 });

  let state = await until('the game started in the window', (s) => s.error || (s.phase === 'playing' && s.board && s.fen), 30000);
  if (state.error) throw new Error(state.error);
  seen.windowSide = state.orientation;
  seen.chromiumSide = await page.getAttribute('.board-view', 'data-orientation');

  for (const [ply, [from, to]] of FOOLS_MATE.entries()) {
    const mover = ply % 2 === 0 ? 'white' : 'black';
    if (mover === seen.windowSide) {
      state = await until(`the window's turn (${from}${to})`, (s) => s.fen?.startsWith(ply === 0 ? 'rnbqkbnr/pppppppp/8/8/8/8/' : AFTER[ply - 1]), 20000);
      xdotool('mousemove', '--window', windowId, ...squareCentre(state, from));
      await sleep(80);
      xdotool('click', 1);
      await sleep(80);
      xdotool('mousemove', '--window', windowId, ...squareCentre(state, to));
      await sleep(80);
      xdotool('click', 1);
    } else {
      if (ply > 0) await page.waitForFunction((fen) => (document.querySelector('[data-board-frame]')?.getAttribute('data-fen') ?? '').startsWith(fen), AFTER[ply - 1], { timeout: 20000 });
      await clickMove(page, from, to);
    }
    await until(`${from}${to} in the window`, (s) => s.fen?.startsWith(AFTER[ply]), 20000);
    if (ply === 1) {
      await sleep(300);
      screenshot('room-window-playing.png');
    }
  }
  state = await until('the end in the window', (s) => s.done, 30000);
  await sleep(300);
  screenshot('room-window-checkmate.png');
  await page.waitForSelector('[data-room-result]', { timeout: 20000 });
  seen.chromiumResult = await page.textContent('[data-room-result]');
  await page.screenshot({ path: `${out}/room-chromium-checkmate.png` });
  seen.pageErrors = pageErrors;
  await context.close();

  const checks = [
    ['no probe error', () => assert.equal(state.error, undefined)],
    ['the window created a room with a code to share', () => assert.match(seen.code, /^PF-[A-HJKMNP-Z2-9]{6}$/)],
    ['the two players hold opposite colours', () => assert.deepEqual([seen.windowSide, seen.chromiumSide].sort(), ['black', 'white'])],
    ['the window shows the whole game (French notation)', () => assert.deepEqual(state.moves, ['f3', 'e5', 'g4', 'Dh4#'])],
    ['the window shows the result', () => assert.equal(state.result, RESULT)],
    ['the move list sits in the room panel', () => assert.equal(state.moveListInPanel, true)],
    ['Chromium shows the result', () => assert.equal(seen.chromiumResult, RESULT)],
    ["the window's library holds the finished game on disk", () => {
      assert.equal(state.stored.playerResult, seen.windowSide === 'black' ? 'win' : 'loss');
      assert.match(state.stored.pgn, /Qh4#/);
    }],
    ['no error in the Chromium page', () => assert.deepEqual(seen.pageErrors, [])],
    ['screenshots taken', () => {
      for (const name of ['room-window-created.png', 'room-window-playing.png', 'room-window-checkmate.png']) assert.ok(existsSync(`${out}/${name}`), name);
    }],
  ];
  for (const [name, fn] of checks) check(name, fn);
} catch (error) {
  failRun(error);
} finally {
  child.kill('SIGTERM');
  await browser.close().catch(() => undefined);
  await server.stop();
}

finish((failed) => `room window: ${failed === 0 ? 'all checks passed' : `${failed} check(s) failed; details in ${out}`}`);
