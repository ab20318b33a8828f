// Inside Xvfb: starts the board lab's desktop build, plays on its board with xdotool (real X
// pointer events) and checks what the page reports into the store.
//   node drive_board_window.mjs APP REPORT_FILE OUTPUT_DIR
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import assert from 'node:assert/strict';
import { check, failRun, finish } from './named_checks.mjs';
import { findWindow, sleep, squareCentre as centre, startWindow, xdotool } from './window_driver.mjs';

const [app, reportFile, out] = process.argv.slice(2);
const { child, until } = startWindow(app, reportFile, out);

let windowId = null;
async function pointer(state, square) {
  const [px, py] = centre(state, square);
  xdotool('mousemove', '--window', windowId, px, py);
  await sleep(60);
}
async function drag(state, from, to) {
  await pointer(state, from);
  xdotool('mousedown', 1);
  const [ax, ay] = centre(state, from);
  const [bx, by] = centre(state, to);
  for (let step = 1; step <= 6; step++) {
    xdotool('mousemove', '--window', windowId, Math.round(ax + ((bx - ax) * step) / 6), Math.round(ay + ((by - ay) * step) / 6));
    await sleep(40);
  }
  xdotool('mouseup', 1);
}
async function click(state, square) {
  await pointer(state, square);
  xdotool('click', 1);
  await sleep(60);
}
const settled = (prefix) => (state) => state.placement.startsWith(prefix) && !state.animating;

try {
  let state = await until('board on screen', (s) => s.ready && s.board && s.placement.startsWith('rnbqkbnr/pppppppp'), 90000);
  windowId = findWindow();

  await check('the board follows the size rule in the 1400 × 880 window', async () => {
    assert.equal(state.viewport.width, 1400);
    assert.equal(state.board.width, 584); // 880 − 290 = 590, down to a multiple of 8
    assert.equal(state.widget, 584);
  });

  await check('a drag plays e2e4 once, with its sound', async () => {
    await drag(state, 'e2', 'e4');
    state = await until('e2e4 on the board', (s) => settled('rnbqkbnr/pppppppp/8/8/4P3')(s) && s.played.length === 1);
    assert.deepEqual([state.moves, state.sounds], [['e2e4'], ['playMove']]);
  });

  await check('two clicks play g8f6', async () => {
    await click(state, 'g8');
    await click(state, 'f6');
    state = await until('g8f6 on the board', (s) => settled('rnbqkb1r/pppppppp/5n2')(s) && s.played.length === 2);
    assert.deepEqual(state.moves, ['e2e4', 'g8f6']);
  });

  await check('an illegal drop is refused and the piece goes back', async () => {
    await drag(state, 'd2', 'd5');
    await sleep(600);
    state = await until('the board unchanged', settled('rnbqkb1r/pppppppp/5n2/8/4P3/8/PPPP1PPP'));
    assert.deepEqual(state.moves, ['e2e4', 'g8f6']);
  });

  await check('the window resized: the board follows and drag-and-drop stays aligned', async () => {
    xdotool('windowsize', windowId, 1100, 760);
    state = await until('the smaller board', (s) => s.viewport.width === 1100 && s.board.width === 464 && s.widget === 464);
    await drag(state, 'g1', 'f3');
    state = await until('g1f3 on the board', (s) => settled('rnbqkb1r/pppppppp/5n2/8/4P3/5N2')(s) && s.played.length === 3);
    assert.deepEqual(state.moves, ['e2e4', 'g8f6', 'g1f3']);
  });

  await check('the running clock turns red under 20 seconds', async () => {
    state = await until('a critical clock', (s) => s.clock?.tone === 'critical');
    assert.match(state.clock.text, /^0:1\d\.\d$/);
    const [r, g] = state.clock.background.match(/\d+/g).map(Number);
    assert.ok(r > 150 && g < 60, state.clock.background);
  });

  await check('the local engine analysed the positions shown', async () => {
    state = await until('an analysis of the position after g1f3', (s) => s.analysed.some((fen) => fen.startsWith('rnbqkb1r/pppppppp/5n2/8/4P3/5N2')), 90000);
    assert.match(state.evalLabel ?? '', /^[+-]\d+\.\d$/);
  });

  await sleep(300);
  try {
    execFileSync('import', ['-window', 'root', `${out}/board-window.png`]);
  } catch {
    // a missing screenshot is reported below
  }
  await check('screenshot taken', async () => assert.ok(existsSync(`${out}/board-window.png`)));
} catch (error) {
  failRun(error);
} finally {
  child.kill('SIGTERM');
}

finish((failed) => `board window: ${failed === 0 ? 'all checks passed' : `${failed} check(s) failed; details in ${out}`}`);
