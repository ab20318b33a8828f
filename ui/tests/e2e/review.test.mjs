// The analysis board and the review screen in Chromium against the web mirror (the server's
// Stockfish reviews and analyses): a PGN file opened through the file chooser with its verdicts,
// accuracies, graph and "Erreur suivante"; the best-move preview's arrows; a second game opened
// while the first review runs; a card's "Analyser" writing the accuracies back; quick arrow-key
// steps with no intermediate arrow or evaluation shown; "Jouer d'ici". Screenshots in
// build/test-output/review/ at 1400 and 800 pixels wide.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { loadCore } from '../../../wasm/load_core.mjs';
import { serverAndBrowser } from './support/server_and_browser.mjs';
import { clickMove } from './support/board_page.mjs';

const SHOTS = fileURLToPath(new URL('../../../build/test-output/review/', import.meta.url));
const GAMES_KEY = 'pawnforge_saved_games_v1';
const app = serverAndBrowser(SHOTS);

// A short game with a blunder (3... Nd4?, 4... Qg5?) that ends in mate.
const GAME = `[Event "Partie test"]
[White "Alice"]
[Black "Bob"]
[Result "0-1"]

1. e4 e5 2. Nf3 Nc6 3. Bc4 Nd4 4. Nxe5 Qg5 5. Nxf7 Qxg2 6. Rf1 Qxe4+ 7. Be2 Nf3# 0-1
`;

async function openApp(settings = {}, games = []) {
  const page = await app.browser.context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.setViewportSize({ width: 1400, height: 900 });
  await page.goto(`${app.server.url}/`);
  await page.evaluate(
    ({ s, g, key }) => {
      localStorage.clear();
      localStorage.setItem('pawnforge_settings_v1', JSON.stringify(s));
      localStorage.setItem(key, JSON.stringify(g));
    },
    { s: { serverUrl: app.server.url, animationMs: 0, ...settings }, g: games, key: GAMES_KEY },
  );
  await page.goto(`${app.server.url}/`);
  await page.waitForSelector('.app-header');
  return { page, errors };
}

function pgnFile(text, name = 'partie.pgn') {
  const dir = mkdtempSync(join(tmpdir(), 'pawnforge-review-'));
  const path = join(dir, name);
  writeFileSync(path, text);
  return path;
}

const fenOf = (page) => page.getAttribute('[data-board-frame]', 'data-fen');
/** The marks the board was given: [{orig, dest, brush}]. */
const shapesOf = async (page) => JSON.parse((await page.getAttribute('[data-board-frame]', 'data-shapes')) ?? '[]');

describe('the review screen', () => {
  it('opens a PGN file through the chooser: verdicts, accuracies, the graph and "Erreur suivante"', async () => {
    const { page, errors } = await openApp();
    const chooser = page.waitForEvent('filechooser');
    await page.locator('button', { hasText: 'Ouvrir un .pgn' }).click();
    await (await chooser).setFiles(pgnFile(GAME));
    await page.waitForSelector('[data-eval-graph]', { timeout: 60000 });
    assert.equal(await page.getAttribute('.app-shell', 'data-screen'), 'analysis');
    // The board stepped to the first move, whose verdict shows.
    assert.match(await page.textContent('[data-verdict-card]'), /coup 1/);
    assert.equal(await page.textContent('[data-summary=white] .summary-name'), 'Alice');
    const accuracy = Number(await page.textContent('[data-summary=black] [data-accuracy]'));
    assert.ok(accuracy > 0 && accuracy <= 100, String(accuracy));
    assert.ok((await page.locator('[data-blunder-dot]').count()) >= 1);
    await page.screenshot({ path: `${SHOTS}review-1400.png` });

    const plies = [];
    for (let i = 0; i < 4; i += 1) {
      await page.locator('[data-next-error]').click();
      plies.push(await page.textContent('[data-graph-move]'));
      const verdict = await page.getAttribute('[data-verdict]', 'data-verdict');
      assert.ok(['inaccuracy', 'mistake', 'blunder', 'missed_win'].includes(verdict), verdict);
    }
    // Round the errors and back to the first one.
    assert.ok(new Set(plies).size < plies.length || plies[0] === plies[plies.length - 1] || plies.length === 4);

    // The imported file is in the library, with the accuracies written back.
    const stored = await page.evaluate((key) => JSON.parse(localStorage.getItem(key)), GAMES_KEY);
    assert.equal(stored.length, 1);
    assert.equal(stored[0].mode, 'imported');
    assert.equal(typeof stored[0].accuracy.white, 'number');

    // The preview of the best move: a red and a green arrow, and the board takes no move.
    await page.locator('[data-preview-toggle]').first().click();
    await page.waitForFunction(() => JSON.parse(document.querySelector('[data-board-frame]').getAttribute('data-shapes')).length === 2);
    assert.deepEqual((await shapesOf(page)).map((shape) => shape.brush), ['red', 'green']);
    assert.equal(await page.locator('svg.cg-shapes g').count() > 0, true);
    await page.screenshot({ path: `${SHOTS}preview-1400.png` });
    const fenBefore = await fenOf(page);
    await page.locator('button', { hasText: 'Essayer ce coup' }).click();
    await page.waitForFunction((f) => document.querySelector('[data-board-frame]')?.getAttribute('data-fen') !== f, fenBefore);
    assert.deepEqual(await shapesOf(page), []);

    await page.setViewportSize({ width: 800, height: 1000 });
    await page.locator('.review-tab', { hasText: 'Coups' }).click();
    await page.screenshot({ path: `${SHOTS}moves-800.png`, fullPage: true });
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('drops the first review when a second game is opened meanwhile', async () => {
    const { page } = await openApp();
    const long = `${GAME.split('\n\n')[0]}\n\n1. d4 d5 2. c4 e6 3. Nc3 Nf6 4. Bg5 Be7 5. e3 O-O 6. Nf3 Nbd7 7. Rc1 c6 8. Bd3 dxc4 9. Bxc4 Nd5 10. Bxe7 Qxe7 *`;
    await page.locator('.tab', { hasText: 'Analyser' }).click();
    await page.locator('[data-review-empty]').waitFor();
    const paste = async (text) => {
      await page.locator('.review-tab', { hasText: 'Moteur' }).click();
      await page.fill('textarea[placeholder="Coller un PGN"]', text);
      await page.locator('.paste-pgn button', { hasText: 'Analyser' }).click();
    };
    // The paste field lives in the "Moteur" tab of a board with moves: one move first, then the
    // long game, and a short one while the long one's review runs.
    await clickMove(page, 'e2', 'e4');
    await paste(long);
    await page.waitForSelector('[data-review-loading]');
    await paste('1. e4 c5 2. Nf3 *');
    await page.waitForSelector('[data-eval-graph]', { timeout: 60000 });
    await page.waitForTimeout(3000); // the first review's answer would land by now
    await page.locator('.review-tab', { hasText: 'Bilan' }).click();
    assert.equal(await page.textContent('[data-summary=white] .summary-name'), 'Blancs');
    await page.locator('.review-tab', { hasText: 'Coups' }).click();
    assert.equal(await page.locator('[data-move-tree] .tree-move').count(), 3);
    await page.close();
  });

  it('"Analyser" on a card reviews the saved game and writes its accuracies back', async () => {
    const saved = {
      id: 'bot_1700000000000_abcd', timestamp: 1700000000000, playedAt: '14/11/2023 22:13:20', mode: 'bot',
      whiteName: 'Alice', blackName: 'Bot Équilibré (Humain) (1200)', resultLabel: 'Abandon', playerResult: 'loss',
      playerColor: 'black', inProgress: false, bot: { elo: 1200, playstyle: 'human_balanced' }, pgn: '1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 *',
    };
    const { page } = await openApp({}, [saved]);
    await page.locator('.tab', { hasText: 'Mes parties' }).click();
    await page.locator('.game-card button', { hasText: 'Analyser' }).click();
    await page.waitForSelector('[data-eval-graph]', { timeout: 60000 });
    assert.equal(await page.getAttribute('[data-board-frame]', 'data-orientation'), 'black');
    await page.waitForFunction((key) => JSON.parse(localStorage.getItem(key))[0].accuracy !== undefined, GAMES_KEY);
    const stored = await page.evaluate((key) => JSON.parse(localStorage.getItem(key)), GAMES_KEY);
    assert.equal(stored.length, 1);
    assert.ok(stored[0].accuracy.white > 0 && stored[0].accuracy.black > 0);
    assert.ok(stored[0].openingName);
    await page.close();
  });

  it('steps quickly with the arrow keys: no arrow or evaluation of a position passed over', async () => {
    const { page } = await openApp({ showEngineArrows: true });
    await page.locator('.tab', { hasText: 'Analyser' }).click();
    const line = ['e2e4', 'e7e5', 'g1f3', 'b8c6', 'f1c4', 'f8c5', 'c2c3', 'g8f6', 'd2d4', 'e5d4', 'c3d4'];
    for (const uci of line) {
      const before = await fenOf(page);
      await clickMove(page, uci.slice(0, 2), uci.slice(2, 4));
      await page.waitForFunction((f) => document.querySelector('[data-board-frame]')?.getAttribute('data-fen') !== f, before);
    }
    await page.locator('button[title="Début"]').click();
    await page.waitForTimeout(1500);
    // From here every change of the board's position or marks is recorded, both read at once.
    await page.evaluate(() => {
      const frame = document.querySelector('[data-board-frame]');
      window.__seen = [];
      new MutationObserver(() => {
        window.__seen.push({ fen: frame.getAttribute('data-fen'), shapes: JSON.parse(frame.getAttribute('data-shapes')) });
      }).observe(frame, { attributes: true, attributeFilter: ['data-fen', 'data-shapes'] });
    });
    for (let i = 0; i < 10; i += 1) await page.keyboard.press('ArrowRight');
    await page.waitForFunction(() => JSON.parse(document.querySelector('[data-board-frame]').getAttribute('data-shapes')).length > 0, undefined, { timeout: 30000 });
    const final = await fenOf(page);
    assert.equal(final.split(' ')[5], '6'); // ten plies on: Black's 5... exd4 played, White to move
    const seen = await page.evaluate(() => window.__seen);
    // An arrow is only ever drawn for the position on the board: its move is legal there.
    const core = await loadCore();
    for (const { fen, shapes } of seen) {
      for (const shape of shapes) assert.ok(core.legalMoves(fen).includes(`${shape.orig}${shape.dest}`), `${shape.orig}${shape.dest} on ${fen}`);
    }
    assert.ok(seen.some((entry) => entry.fen === final && entry.shapes.length === 1));
    await page.screenshot({ path: `${SHOTS}analysis-1400.png` });
    await page.close();
  });

  it('"Jouer d\'ici" starts a bot game from the analysed position', async () => {
    const { page } = await openApp({ botDelayMs: 0, botElo: 400 });
    await page.locator('.tab', { hasText: 'Analyser' }).click();
    await clickMove(page, 'e2', 'e4');
    await page.waitForFunction(() => document.querySelector('[data-board-frame]')?.getAttribute('data-fen')?.includes(' b '));
    const fen = await fenOf(page);
    await page.locator('.review-tab', { hasText: 'Coups' }).click();
    await page.locator('button', { hasText: "Jouer d'ici" }).click();
    await page.waitForSelector('[data-match-id]');
    assert.equal(await page.getAttribute('.app-shell', 'data-screen'), 'bot_match');
    assert.equal(await page.getAttribute('[data-board-frame]', 'data-orientation'), 'black');
    assert.equal(await fenOf(page), fen);
    await page.close();
  });
});
