// Games against the bot in the application (web mirror served by the real Pawnforge server, whose
// bot endpoint runs Stockfish), in Chromium: a whole game won by checkmate against a 400 bot by a
// player who asks the engine for a strong move each turn, the result in "Mes parties"; a game lost
// on time; a takeback; resignation and rematch; leaving mid-game while the bot thinks and coming
// back to the same game, moves and clocks; resuming from the library after a reload.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import { serverAndBrowser } from './support/server_and_browser.mjs';
import { clickMove } from './support/board_page.mjs';

const SHOTS = fileURLToPath(new URL('../../../build/test-output/match/', import.meta.url));
const GAMES_KEY = 'pawnforge_saved_games_v1';
const BASE_SETTINGS = { botElo: 400, botDelayMs: 0, animationMs: 0, autoQueen: true, botTimeIdx: 0, showEvalInMatch: false };
const app = serverAndBrowser(SHOTS);


async function openApp(settings = {}, { fakeClock = false } = {}) {
  const page = await app.browser.context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  if (fakeClock) await page.clock.install();
  await page.goto(`${app.server.url}/`);
  await page.evaluate((s) => {
    localStorage.clear();
    localStorage.setItem('pawnforge_settings_v1', JSON.stringify(s));
  }, { serverUrl: app.server.url, ...BASE_SETTINGS, ...settings });
  await page.goto(`${app.server.url}/`);
  await page.waitForSelector('.app-header');
  return { page, errors };
}

const fenOf = (page) => page.getAttribute('[data-board-frame]', 'data-fen');
const movesOf = (page) => page.locator('.move-row').allTextContents();
const storedGames = (page) => page.evaluate((key) => JSON.parse(localStorage.getItem(key) ?? '[]'), GAMES_KEY);

async function startGame(page, button) {
  await page.locator('.play-card .side-buttons button', { hasText: button }).click();
  await page.waitForSelector('[data-match-id]');
}

/** Waits until the player (colour letter) is to move with the bot not thinking, or the game ended. */
async function waitForPlayer(page, letter) {
  await page.waitForFunction(
    (side) => {
      if (document.querySelector('[data-match-result]')) return true;
      const state = document.querySelector('[data-match-state]')?.getAttribute('data-match-state');
      const fen = document.querySelector('[data-board-frame]')?.getAttribute('data-fen') ?? '';
      return state === 'running' && fen.split(' ')[1] === side;
    },
    letter,
    { timeout: 30000 },
  );
}

/** A strong move for the position, from the server's engine. */
async function engineMove(fen) {
  const response = await fetch(`${app.server.url}/api/engine/analyze`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ fen, depth: 10, multipv: 1 }),
  });
  assert.equal(response.status, 200);
  return (await response.json()).lines[0].bestUci;
}

async function playMove(page, uci) {
  const before = await fenOf(page);
  await clickMove(page, uci.slice(0, 2), uci.slice(2, 4));
  await page.waitForFunction((f) => document.querySelector('[data-board-frame]')?.getAttribute('data-fen') !== f, before);
}

describe('a game against the bot', () => {
  it('is won by checkmate against a 400 bot, saved after every move and listed in "Mes parties"', async () => {
    const { page, errors } = await openApp();
    const saves = [];
    await startGame(page, 'Blancs');
    assert.equal(await page.getAttribute('[data-board-frame]', 'data-orientation'), 'white');
    assert.equal(await page.textContent('.move-list-empty'), 'Joue ton premier coup !');
    assert.match(await page.textContent('[data-player-bar=black] .player-name'), /^Bot /);
    assert.equal(await page.textContent('[data-player-bar=black] .player-badge'), '400 Elo');
    for (let ply = 0; ply < 200; ply += 1) {
      await waitForPlayer(page, 'w');
      if (await page.locator('[data-match-result]').count()) break;
      await playMove(page, await engineMove(await fenOf(page)));
      const games = await storedGames(page);
      saves.push(games[0]);
      if (ply === 2) await page.screenshot({ path: `${SHOTS}game-in-progress.png` });
    }
    assert.equal(await page.textContent('[data-match-result]'), 'Échec et mat, victoire des Blancs');
    // The game is over: neither bar is marked to move, and the board takes no move.
    assert.deepEqual(await page.locator('[data-to-move]').evaluateAll((bars) => bars.map((b) => b.getAttribute('data-to-move'))), ['no', 'no']);
    assert.ok((await page.textContent('.bot-panel')).includes('Partie enregistrée dans « Mes parties ».'));
    await page.screenshot({ path: `${SHOTS}checkmate.png` });
    // Every save is the same entry, in progress until the last.
    assert.equal(new Set(saves.map((g) => g.id)).size, 1);
    assert.ok(saves.slice(0, -1).every((g) => g.inProgress === true && g.resultLabel === 'En cours'));
    const [saved] = await storedGames(page);
    assert.equal(saved.inProgress, false);
    assert.equal(saved.playerResult, 'win');
    assert.equal(saved.resultLabel, 'Échec et mat, victoire des Blancs');
    assert.match(saved.blackName, /^Bot .+ \(400\)$/);
    assert.match(saved.pgn, /#/);

    // "Voir le bilan" opens the finished game on the analysis screen, turned to the player's side.
    await page.locator('.bot-panel button', { hasText: 'Voir le bilan' }).click();
    await page.waitForFunction(() => document.querySelector('.app-shell')?.getAttribute('data-screen') === 'analysis');
    assert.equal(await page.getAttribute('[data-board-frame]', 'data-orientation'), 'white');
    await page.click('[data-tab=games]');
    const card = page.locator(`[data-game-id="${saved.id}"]`);
    await card.waitFor();
    const text = await card.textContent();
    assert.ok(text.includes('Victoire') && text.includes('Échec et mat, victoire des Blancs'), text);
    await page.screenshot({ path: `${SHOTS}games-list.png` });
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('is lost on time when the player lets the clock run out (Bullet 1+0)', async () => {
    const { page, errors } = await openApp({ botTimeIdx: 1 }, { fakeClock: true });
    await startGame(page, 'Blancs');
    await playMove(page, 'e2e4');
    await waitForPlayer(page, 'w');
    assert.equal(await page.getAttribute('[data-player-bar=white] .match-clock', 'data-clock-tone'), 'running');
    await page.clock.fastForward(61_000);
    await page.waitForSelector('[data-match-result]');
    assert.equal(await page.textContent('[data-match-result]'), 'Temps écoulé, victoire des Noirs');
    assert.equal(await page.getAttribute('[data-player-bar=white] .match-clock', 'data-clock'), '0:00.0');
    const [saved] = await storedGames(page);
    assert.equal(saved.playerResult, 'loss');
    await page.screenshot({ path: `${SHOTS}time-out.png` });
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('takes back a move, resigns after the question and gives a rematch with the other colour', async () => {
    // With the evaluation bar, whose analyses share the server's one engine with the bot.
    const { page, errors } = await openApp({ showEvalInMatch: true });
    const dialogs = [];
    page.on('dialog', (dialog) => {
      dialogs.push(dialog.message());
      void dialog.accept();
    });
    await startGame(page, 'Blancs');
    const takeBack = page.locator('.bot-panel button', { hasText: 'Reprendre' });
    assert.equal(await takeBack.isDisabled(), true);
    await playMove(page, 'e2e4');
    await waitForPlayer(page, 'w');
    await playMove(page, 'g1f3');
    await waitForPlayer(page, 'w');
    assert.equal((await movesOf(page)).length, 2);
    await page.waitForSelector('.board-eval');
    await page.screenshot({ path: `${SHOTS}with-evaluation.png` });
    const firstTwo = (await storedGames(page))[0].pgn;
    await takeBack.click();
    assert.equal((await movesOf(page)).length, 1);
    assert.equal((await fenOf(page)).split(' ')[1], 'w');
    const afterTakeBack = (await storedGames(page))[0].pgn;
    assert.notEqual(afterTakeBack, firstTwo);
    assert.ok(!afterTakeBack.includes('Nf3'));

    await page.locator('.bot-panel button', { hasText: 'Abandonner' }).click();
    assert.deepEqual(dialogs, ['Abandonner la partie ?']);
    assert.equal(await page.textContent('[data-match-result]'), 'Abandon');
    assert.equal((await storedGames(page))[0].playerResult, 'loss');
    const firstId = await page.getAttribute('[data-match-id]', 'data-match-id');
    await page.screenshot({ path: `${SHOTS}resigned.png` });

    await page.locator('.bot-panel button', { hasText: 'Revanche' }).click();
    await page.waitForFunction((id) => document.querySelector('[data-match-id]')?.getAttribute('data-match-id') !== id, firstId);
    assert.equal(await page.getAttribute('[data-board-frame]', 'data-orientation'), 'black');
    // The bot has White now and moves first.
    await waitForPlayer(page, 'b');
    assert.equal((await movesOf(page)).length, 1);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('keeps playing while the player is away and resumes the same game, moves and clocks', async () => {
    const { page, errors } = await openApp({ botTimeIdx: 4, botDelayMs: 1600 });
    await startGame(page, 'Blancs');
    const id = await page.getAttribute('[data-match-id]', 'data-match-id');
    await playMove(page, 'e2e4');
    await waitForPlayer(page, 'w');
    await playMove(page, 'd2d4');
    // Away while the bot thinks (its delay alone is 1.6 s).
    assert.equal(await page.getAttribute('[data-match-state]', 'data-match-state'), 'thinking');
    await page.click('[data-tab=games]');
    await page.waitForFunction(() => {
      const games = JSON.parse(localStorage.getItem('pawnforge_saved_games_v1') ?? '[]');
      return /2\. d4 [a-zA-Z]/.test(games[0]?.pgn ?? '');
    });
    const moves = (await storedGames(page))[0].pgn;
    await page.locator(`[data-game-id="${id}"] button`, { hasText: 'Reprendre' }).click();
    await waitForPlayer(page, 'w');
    assert.equal(await page.getAttribute('[data-match-id]', 'data-match-id'), id);
    assert.equal((await movesOf(page)).length, 2);
    // The bot's clock stopped at its move: the same text after the return as stored in the state.
    const blackClock = await page.getAttribute('[data-player-bar=black] .match-clock', 'data-clock');
    assert.equal(await page.getAttribute('[data-player-bar=black] .match-clock', 'data-clock-tone'), 'stopped');
    assert.match(blackClock, /^(09|10):\d\d$/);
    assert.equal(await page.getAttribute('[data-player-bar=white] .match-clock', 'data-clock-tone'), 'running');
    await page.screenshot({ path: `${SHOTS}resumed-live.png` });

    // After a reload the game comes back from the library: same id and moves, no clock.
    await page.reload();
    await page.waitForSelector('.app-header');
    await page.locator('.home-block', { hasText: 'Partie en cours' }).locator('button', { hasText: 'Reprendre' }).click();
    await page.waitForSelector('[data-match-id]');
    assert.equal(await page.getAttribute('[data-match-id]', 'data-match-id'), id);
    assert.equal((await movesOf(page)).length, 2);
    assert.equal(await page.locator('.match-clock').count(), 0);
    assert.equal((await storedGames(page))[0].pgn, moves);
    await waitForPlayer(page, 'w');
    await playMove(page, 'g1f3');
    await waitForPlayer(page, 'w');
    assert.equal((await storedGames(page)).length, 1);
    await page.screenshot({ path: `${SHOTS}resumed-from-library.png` });
    assert.deepEqual(errors, []);
    await page.close();
  });
});
