// Inside Xvfb: starts the application's test build, plays the player's side of a game against the
// bot with xdotool (real X pointer events), each move the best of a Stockfish search, and checks
// the end of the game as the probe reports it.
//   node drive_match_window.mjs APP REPORT_FILE OUTPUT_DIR STOCKFISH
import { execFileSync, spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createInterface } from 'node:readline';
import assert from 'node:assert/strict';
import { findWindow, sleep, squareCentre as centre, startWindow, xdotool } from './window_driver.mjs';

const [app, reportFile, out, stockfish] = process.argv.slice(2);
const { child, until } = startWindow(app, reportFile, out);

/** The scripted player's engine: one search per move. */
function startEngine() {
  const engine = spawn(stockfish, [], { stdio: ['pipe', 'pipe', 'ignore'] });
  const waiting = [];
  createInterface({ input: engine.stdout }).on('line', (line) => {
    if (line.startsWith('bestmove')) waiting.shift()?.(line.split(' ')[1]);
  });
  return {
    best(fen) {
      engine.stdin.write(`position fen ${fen}\ngo depth 10\n`);
      return new Promise((resolve) => waiting.push(resolve));
    },
    quit: () => engine.kill(),
  };
}

let windowId = null;
async function click(state, square) {
  const [px, py] = centre(state, square);
  xdotool('mousemove', '--window', windowId, px, py);
  await sleep(60);
  xdotool('click', 1);
  await sleep(60);
}

const playersTurn = (s) => s.result !== null || s.error || (s.state === 'running' && s.fen?.split(' ')[1] === 'w');

let failed = 0;
const engine = startEngine();
try {
  let state = await until('the game on screen', (s) => s.phase === 'playing' && s.board && s.fen, 90000);
  windowId = findWindow();
  assert.equal(state.orientation, 'white');
  assert.match(state.botName ?? '', /^Bot /);
  for (let ply = 0; ply < 200; ply += 1) {
    // The bot's answers come from the local engine alone: an engine error would stop the game.
    state = await until("the player's turn", (s) => s.phase !== 'playing' || s.matchError || playersTurn(s), 60000);
    if (state.matchError) throw new Error(`the bot did not answer: ${state.matchError}`);
    if (state.phase !== 'playing') break;
    const move = await engine.best(state.fen);
    const before = state.fen;
    await click(state, move.slice(0, 2));
    await click(state, move.slice(2, 4));
    await until(`${move} on the board`, (s) => s.phase !== 'playing' || s.fen !== before, 20000);
  }
  state = await until('the end of the game', (s) => s.phase === 'ended' || s.done, 30000);
  await sleep(300);
  try {
    execFileSync('import', ['-window', 'root', `${out}/match-window.png`]);
  } catch {
    // reported below
  }
  state = await until('the saved game read back', (s) => s.done, 60000);
  const checks = [
    ['no probe error', () => assert.equal(state.error, undefined)],
    ['checkmate by the player', () => assert.equal(state.result, 'Échec et mat, victoire des Blancs')],
    ['"Partie enregistrée dans « Mes parties »." shown', () => assert.equal(state.savedNotice, true)],
    ['the card in "Mes parties"', () => assert.ok(state.cardText.includes('Victoire') && state.cardText.includes('Échec et mat, victoire des Blancs'), state.cardText)],
    ['the finished game on disk', () => {
      assert.equal(state.stored.playerResult, 'win');
      assert.equal(state.stored.inProgress, false);
      assert.match(state.stored.blackName, /^Bot .+ \(400\)$/);
      assert.match(state.stored.pgn, /#/);
    }],
    ['screenshot taken', () => assert.ok(existsSync(`${out}/match-window.png`))],
  ];
  for (const [name, check] of checks) {
    try {
      check();
      console.log(`ok: ${name}`);
    } catch (error) {
      failed += 1;
      console.log(`FAILED: ${name}: ${error.message}`);
    }
  }
} catch (error) {
  failed += 1;
  console.log(`FAILED: ${error.message}`);
} finally {
  engine.quit();
  child.kill('SIGTERM');
}

console.log(`match window: ${failed === 0 ? 'all checks passed' : `${failed} check(s) failed; details in ${out}`}`);
process.exit(failed === 0 ? 0 : 1);
