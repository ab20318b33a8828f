// The coach in Chromium against the web mirror (the Pawnforge server answers from the verified
// facts, no model configured): a suggestion asked in a bot game and on a reviewed move, and the
// two engine hints of a bot game with their circle and arrow. Screenshots in build/test-output/coach/.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import { serverAndBrowser } from './support/server_and_browser.mjs';
import { clickMove } from './support/board_page.mjs';

const SHOTS = fileURLToPath(new URL('../../../build/test-output/coach/', import.meta.url));
const app = serverAndBrowser(SHOTS);

async function openApp(settings = {}, games = []) {
  const page = await app.browser.context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.setViewportSize({ width: 1400, height: 900 });
  await page.goto(`${app.server.url}/`);
  await page.evaluate(([s, g]) => {
    localStorage.clear();
    localStorage.setItem('pawnforge_settings_v1', JSON.stringify(s));
    localStorage.setItem('pawnforge_saved_games_v1', JSON.stringify(g));
  }, [{ serverUrl: app.server.url, animationMs: 0, botDelayMs: 0, botElo: 400, aiMode: 'server_asus', ...settings }, games]);
  await page.goto(`${app.server.url}/`);
  await page.waitForSelector('.app-header');
  return { page, errors };
}

const shapes = async (page) => JSON.parse((await page.getAttribute('[data-board-frame]', 'data-shapes')) ?? '[]');

describe('the coach', () => {
  it('answers a suggestion in a bot game, and gives the two hints with their marks', async () => {
    const { page, errors } = await openApp();
    await page.locator('.play-card .side-buttons button', { hasText: 'Blancs' }).click();
    await page.waitForSelector('[data-match-id]');

    await page.locator('[data-hint-button]').click();
    await page.waitForSelector('[data-hint-text]', { timeout: 60000 });
    assert.match(await page.textContent('[data-hint-text]'), /^Regarde ta pièce entourée, en [a-h][1-8]\.$/);
    const circle = await shapes(page);
    assert.equal(circle.length, 1);
    assert.equal(circle[0].brush, 'yellow');
    assert.equal(circle[0].dest, undefined);
    assert.equal(await page.textContent('[data-hint-button]'), ' La solution');
    await page.locator('[data-hint-button]').click();
    await page.waitForFunction(() => JSON.parse(document.querySelector('[data-board-frame]').getAttribute('data-shapes')).some((s) => s.dest));
    const [arrow] = await shapes(page);
    assert.equal(arrow.brush, 'green');
    assert.equal(arrow.orig, circle[0].orig);
    assert.match(await page.textContent('[data-hint-text]'), /va en|avance en|prend/);
    await page.screenshot({ path: `${SHOTS}hint-arrow.png` });

    // The hint goes with the position.
    await clickMove(page, arrow.orig, arrow.dest);
    await page.waitForFunction(() => !document.querySelector('[data-hint-text]'));

    await page.locator('.coach-suggestions button', { hasText: 'Quel est mon plan ?' }).click();
    const reply = await page.waitForSelector('.coach-bubble.coach', { timeout: 60000 });
    const text = await reply.textContent();
    assert.ok(text.startsWith('Voici ce qui est sûr dans cette position :'), text);
    assert.match(text, /Stockfish conseille : .+\.$/);
    await page.screenshot({ path: `${SHOTS}bot-game.png` });
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('answers on a reviewed move with its own suggestions', async () => {
    const saved = {
      id: 'bot_1700000000000_abcd', timestamp: 1700000000000, playedAt: '14/11/2023 22:13:20', mode: 'bot',
      whiteName: 'Alice', blackName: 'Bot (1200)', resultLabel: 'Abandon', playerResult: 'loss', playerColor: 'white',
      inProgress: false, bot: { elo: 1200, playstyle: 'human_balanced' }, pgn: '1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 *',
    };
    const { page, errors } = await openApp({}, [saved]);
    await page.locator('.tab', { hasText: 'Mes parties' }).click();
    await page.locator('.game-card button', { hasText: 'Analyser' }).click();
    await page.waitForSelector('[data-verdict]', { timeout: 60000 });
    await page.locator('.review-tab', { hasText: 'Coach' }).click();
    const suggestions = await page.locator('.coach-suggestions button').allTextContents();
    assert.deepEqual(suggestions, ['Pourquoi ce verdict ?', 'Quel était le bon plan ?', 'Que retenir de ce coup ?']);
    await page.locator('.coach-suggestions button', { hasText: 'Pourquoi ce verdict ?' }).click();
    const reply = await page.waitForSelector('.coach-bubble.coach', { timeout: 60000 });
    assert.match(await reply.textContent(), /Stockfish conseille : .+\.$/);
    await page.setViewportSize({ width: 800, height: 1000 });
    await page.screenshot({ path: `${SHOTS}reviewed-move-800.png`, fullPage: true });
    assert.deepEqual(errors, []);
    await page.close();
  });
});
