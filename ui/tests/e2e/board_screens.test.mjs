// The board screens of the real application (web mirror served by the real Pawnforge server with
// its Stockfish), in Chromium: the analysis board takes moves by drag and click with the board
// settings, names the opening, keeps one engine request in flight while following the board, and
// flips; the bot screen's board takes no move while the bot thinks and draws a takeback at once.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import { serverAndBrowser } from './support/server_and_browser.mjs';
import { clickMove, drag, pieces, waitForBoard } from './support/board_page.mjs';

const SHOTS = fileURLToPath(new URL('../../../build/test-output/board/', import.meta.url));
const app = serverAndBrowser(SHOTS);


async function openApp(settings) {
  const page = await app.browser.context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`${app.server.url}/`);
  await page.evaluate((s) => {
    localStorage.clear();
    localStorage.setItem('pawnforge_settings_v1', JSON.stringify(s));
  }, { serverUrl: app.server.url, ...settings });
  await page.goto(`${app.server.url}/`);
  await page.waitForSelector('.app-header');
  return { page, errors };
}

/** The page's engine requests: how many it had under way at once, and for which positions. */
async function watchAnalyses(page) {
  await page.addInitScript(() => {
    const seen = { fens: [], inFlight: 0, maxInFlight: 0 };
    window.__analyses = seen;
    const original = window.fetch.bind(window);
    window.fetch = (input, init) => {
      const url = typeof input === 'string' ? input : input.url;
      if (!url.endsWith('/api/engine/analyze')) return original(input, init);
      seen.fens.push(JSON.parse(init.body).fen);
      seen.inFlight += 1;
      seen.maxInFlight = Math.max(seen.maxInFlight, seen.inFlight);
      return original(input, init).finally(() => {
        seen.inFlight -= 1;
      });
    };
  });
  return () => page.evaluate(() => window.__analyses);
}

describe('the analysis board of the application', () => {
  it('plays moves with the board settings, follows them with the engine and flips', async () => {
    const { page, errors } = await openApp({ boardTheme: 'classic_wood', animationMs: 0, notation: 'fr' });
    const analyses = await watchAnalyses(page);
    await page.reload();
    await page.waitForSelector('.app-header');
    await page.click('[data-tab=analysis]');
    await page.waitForFunction(() => document.querySelectorAll('cg-board piece').length >= 32);
    assert.equal(await page.getAttribute('.board-view', 'data-theme'), 'classic_wood');
    assert.equal(await page.textContent('[data-opening]'), 'Position de départ');

    await drag(page, 'e2', 'e4');
    await waitForBoard(page, 'rnbqkbnr/pppppppp/8/8/4P3');
    await clickMove(page, 'g8', 'f6');
    await waitForBoard(page, 'rnbqkb1r/pppppppp/5n2/8/4P3');
    await drag(page, 'g1', 'f3');
    await waitForBoard(page, 'rnbqkb1r/pppppppp/5n2/8/4P3/5N2');
    // The analysis screen writes its moves as a tree, on the "Coups" tab.
    await page.locator('.review-tab', { hasText: 'Coups' }).click();
    assert.deepEqual(await page.locator('.tree-step').allTextContents(), ['1. e4', 'Cf6', '2. Cf3']);
    assert.notEqual(await page.textContent('[data-opening]'), 'Position de départ');

    // The engine ends on the position shown, one request at a time.
    await page.waitForFunction(() => {
      const label = document.querySelector('[data-eval-label]')?.getAttribute('data-eval-label');
      return label && label !== '+0.0';
    }, null, { timeout: 60000 });
    await page.waitForFunction(() => window.__analyses.fens.some((fen) => fen.startsWith('rnbqkb1r/pppppppp/5n2/8/4P3/5N2')));
    assert.equal((await analyses()).maxInFlight, 1);

    // Flipped: Black's bar goes below the board.
    await page.click('[title="Retourner l\'échiquier"]');
    await page.waitForFunction(() => document.querySelector('.board-view')?.getAttribute('data-orientation') === 'black');
    const y = (side) => page.locator(`[data-player-bar="${side}"]`).evaluate((el) => el.getBoundingClientRect().y);
    assert.ok((await y('black')) > (await y('white')));
    await page.screenshot({ path: `${SHOTS}app-analysis-flipped.png` });
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe('the bot screen while the bot thinks', () => {
  it('lets no piece move, and draws the takeback in the first frame after it', async () => {
    const { page, errors } = await openApp({ animationMs: 0, botDelayMs: 0 });
    // The bot's answer is held back for the whole check.
    await page.route('**/api/engine/bot-move', () => undefined);
    await page.click('.play-card button:has-text("Blancs")');
    await page.waitForSelector('.app-shell[data-screen="bot_match"] .board-view');
    await page.waitForFunction(() => document.querySelectorAll('cg-board piece').length >= 32);
    assert.equal(await page.textContent('.move-list-empty'), 'Joue ton premier coup !');
    await drag(page, 'e2', 'e4');
    await page.waitForSelector('[data-match-state="thinking"]');
    // Neither side's pieces move while the bot's answer is on its way.
    await drag(page, 'd2', 'd4');
    await drag(page, 'd7', 'd5');
    const shown = await pieces(page);
    assert.deepEqual([shown.d2, shown.d4, shown.d7, shown.d5], ['white pawn', undefined, 'black pawn', undefined]);
    assert.equal(await page.getAttribute('[data-match-state]', 'data-match-state'), 'thinking');

    // A new position reaches the board's squares by the first frame after the change, not a
    // frame or two later: here the takeback, with the bot's answer still held back.
    const drawnInFirstFrame = await page.evaluate(async () => {
      [...document.querySelectorAll('.bot-panel button')].find((b) => b.textContent.includes('Reprendre')).click();
      for (let turn = 0; turn < 20; turn += 1) await Promise.resolve();
      await new Promise((resolve) => requestAnimationFrame(resolve));
      const at = (square) => [...document.querySelectorAll('cg-board piece')].find((p) => p.cgKey === square && !p.classList.contains('ghost'));
      return { e2: at('e2')?.className ?? null, e4: at('e4')?.className ?? null };
    });
    assert.deepEqual(drawnInFirstFrame, { e2: 'white pawn', e4: null });
    assert.deepEqual(errors, []);
    await page.close();
  });
});
