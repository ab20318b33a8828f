// Inside Xvfb: starts the application's test build, plays the player's moves with xdotool (real X
// pointer events) whenever the probe inside asks for them, each move the best of a Stockfish
// search, takes screenshots at the probe's milestones and checks what the probe reports: a game
// won by checkmate, a clocked game with takeback, absence and return, resignation and rematch, and
// a Bullet game lost on time.
//   node drive_match_window.mjs APP REPORT_FILE OUTPUT_DIR STOCKFISH
import { execFileSync, spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createInterface } from 'node:readline';
import assert from 'node:assert/strict';
import { check, failRun, finish } from './named_checks.mjs';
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

/** The probe wants a move from the player (White, at the bottom) in the game on screen. */
const wantsMove = (s) => s.phase === 'playing' && s.state === 'running' && s.orientation === 'white' && s.fen?.split(' ')[1] === 'w' && s.plies / 2 < s.movesWanted;

// Screenshots at the probe's milestones (it waits on each for a moment).
const SHOTS = { 'checkmate:ended': 'match-window.png', 'clocked:resigned': 'resigned.png', 'bullet:timed-out': 'time-out.png' };

function screenshot(name) {
  try {
    execFileSync('import', ['-window', 'root', `${out}/${name}`]);
  } catch {
    // reported by the checks
  }
}

const engine = startEngine();
try {
  let state = await until('the first game on screen', (s) => s.phase === 'playing' && s.board && s.fen, 90000);
  windowId = findWindow();
  assert.equal(state.orientation, 'white');
  assert.match(state.botName ?? '', /^Bot /);
  const taken = new Set();
  for (let step = 0; ; step += 1) {
    // The bot's answers come from the local engine alone: an engine error would stop the game.
    state = await until('a move to play, a milestone or the end', (s) => s.done || s.matchError || wantsMove(s) || (SHOTS[`${s.stage}:${s.phase}`] && !taken.has(SHOTS[`${s.stage}:${s.phase}`])), 150000);
    if (state.done) break;
    if (state.matchError) throw new Error(`the bot did not answer: ${state.matchError}`);
    const shot = SHOTS[`${state.stage}:${state.phase}`];
    if (shot && !taken.has(shot)) {
      taken.add(shot);
      await sleep(300);
      screenshot(shot);
      continue;
    }
    if (step > 400) throw new Error('too many moves');
    const move = await engine.best(state.fen);
    const before = state.fen;
    await click(state, move.slice(0, 2));
    await click(state, move.slice(2, 4));
    await until(`${move} on the board`, (s) => s.done || s.phase !== 'playing' || s.fen !== before, 20000);
  }
  const { checkmate: mate = {}, clocked = {}, bullet = {} } = state;
  const seconds = (text) => text.split(':').reduce((total, part) => total * 60 + Number(part), 0);
  const checks = [
    ['no probe error', () => assert.equal(state.error, undefined)],
    ['checkmate by the player', () => assert.equal(mate.result, 'Échec et mat, victoire des Blancs')],
    ['"Partie enregistrée dans « Mes parties »." shown', () => assert.equal(mate.savedNotice, true)],
    ['the card in "Mes parties"', () => assert.ok(mate.cardText.includes('Victoire') && mate.cardText.includes('Échec et mat, victoire des Blancs'), mate.cardText)],
    ['the finished game on disk', () => {
      assert.equal(mate.stored.playerResult, 'win');
      assert.equal(mate.stored.inProgress, false);
      assert.match(mate.stored.blackName, /^Bot .+ \(400\)$/);
      assert.match(mate.stored.pgn, /#/);
    }],
    ['a takeback returns to the player with one move less, on disk too', () => {
      assert.deepEqual([clocked.pliesBeforeTakeback, clocked.pliesAfterTakeback, clocked.whiteToMoveAfterTakeback], [4, 2, true]);
      assert.equal(clocked.storedAfterTakeback.inProgress, true);
    }],
    ['back from "Mes parties": same game, same moves, clocks kept', () => {
      const { clocksBeforeLeaving: before, clocksBack: back } = clocked;
      assert.equal(clocked.idBack, clocked.idBefore);
      assert.equal(clocked.pliesBack, 2);
      assert.deepEqual([before.black.tone, back.black.tone, back.white.tone], ['stopped', 'stopped', 'running']);
      assert.equal(back.black.text, before.black.text);
      // The player's clock ran on while away.
      const spent = seconds(before.white.text) - seconds(back.white.text);
      assert.ok(spent >= 1 && spent <= clocked.awayMs / 1000 + 1, `${before.white.text} → ${back.white.text} in ${clocked.awayMs} ms`);
    }],
    ['resignation ends the game as a loss', () => assert.deepEqual([clocked.resignResult, clocked.resignStored], ['Abandon', 'loss'])],
    ['the rematch gives the bot White and its first move', () => {
      assert.deepEqual([clocked.rematchOrientation, clocked.rematchPlies], ['black', 1]);
      assert.ok(clocked.rematchId);
    }],
    ['Bullet: the player loses on time', () => {
      assert.equal(bullet.whiteTone, 'running');
      assert.equal(bullet.result, 'Temps écoulé, victoire des Noirs');
      assert.equal(bullet.clocks.white.text, '0:00.0');
      assert.equal(bullet.stored, 'loss');
    }],
    ['screenshots taken', () => {
      for (const name of Object.values(SHOTS)) assert.ok(existsSync(`${out}/${name}`), name);
    }],
  ];
  for (const [name, fn] of checks) check(name, fn);
} catch (error) {
  failRun(error);
} finally {
  engine.quit();
  child.kill('SIGTERM');
}

finish((failed) => `match window: ${failed === 0 ? 'all checks passed' : `${failed} check(s) failed; details in ${out}`}`);
