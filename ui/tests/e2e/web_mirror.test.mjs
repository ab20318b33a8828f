// The web mirror as a visitor first meets it: pawnforge-server serves the page and the chess core's
// WebAssembly module, and the analysis board gets the start position's analysis from the server.
// Served on a port other than 4100 and without any server setting, it plays against the bot
// through the server it came from.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import { serverAndBrowser } from './support/server_and_browser.mjs';
import { clickMove } from './support/board_page.mjs';

const SHOTS = fileURLToPath(new URL('../../../build/test-output/app/', import.meta.url));
const START = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
const app = serverAndBrowser(SHOTS);


describe('the web mirror served by pawnforge-server', () => {
  it('runs the core from WebAssembly and shows the server analysis of the start position', async () => {
    const page = await app.browser.context.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    const wasm = page.waitForResponse((r) => r.url().endsWith('/pawnforge_core.wasm'));
    const analysis = page.waitForResponse(
      (r) => r.url().endsWith('/api/engine/analyze') && JSON.parse(r.request().postData() ?? '{}').fen === START,
      { timeout: 60000 },
    );
    await page.goto(`${app.server.url}/`);
    const wasmResponse = await wasm;
    assert.equal(wasmResponse.status(), 200);
    assert.equal(wasmResponse.headers()['content-type'], 'application/wasm');
    // The mirror's default server is port 4100 of its host; this one listens elsewhere.
    await page.evaluate((url) => localStorage.setItem('pawnforge_settings_v1', JSON.stringify({ serverUrl: url })), app.server.url);
    await page.reload();
    await page.waitForSelector('.app-header');
    await page.click('[data-tab=analysis]');

    const response = await analysis;
    assert.equal(response.status(), 200);
    const result = await response.json();
    assert.equal(result.fen, START);
    assert.equal(result.turn, 'white');
    assert.ok(result.lines.length >= 1);
    assert.match(result.lines[0].bestUci, /^[a-h][1-8][a-h][1-8]$/);

    // The evaluation bar shows the server's number for the position on the board.
    const expected = `${result.evalCpWhite >= 0 ? '+' : ''}${(result.evalCpWhite / 100).toFixed(1)}`;
    await page.waitForFunction(
      (label) => document.querySelector('[data-eval-label]')?.getAttribute('data-eval-label') === label,
      expected,
      { timeout: 30000 },
    );
    await page.screenshot({ path: `${SHOTS}web-mirror-analysis.png` });
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe('the web mirror on a port other than 4100', () => {
  it('talks to the server it came from and plays a bot game', async () => {
    assert.notEqual(new URL(app.server.url).port, '4100');
    const page = await app.browser.context.newPage();
    const errors = [];
    const elsewhere = [];
    page.on('pageerror', (error) => errors.push(error.message));
    page.on('request', (request) => {
      if (!request.url().startsWith(`${app.server.url}/`)) elsewhere.push(request.url());
    });
    await page.goto(`${app.server.url}/`);
    // No server address in the settings: only what makes the bot quick.
    await page.evaluate(() => {
      localStorage.clear();
      localStorage.setItem('pawnforge_settings_v1', JSON.stringify({ botElo: 400, botDelayMs: 0, animationMs: 0, botTimeIdx: 0 }));
    });
    await page.reload();
    await page.waitForSelector('.app-header');
    await page.waitForSelector('[data-offline]', { state: 'detached', timeout: 20000 });

    await page.locator('.play-card .side-buttons button', { hasText: 'Blancs' }).click();
    await page.waitForSelector('[data-match-id]');
    const fen = () => page.getAttribute('[data-board-frame]', 'data-fen');
    for (const [ply, move] of ['e2e4', 'g1f3', 'b1c3'].entries()) {
      await clickMove(page, move.slice(0, 2), move.slice(2, 4));
      // The bot answers: White to move again, one move more for each side.
      await page.waitForFunction(
        (count) => document.querySelectorAll('.move-row').length === count
          && (document.querySelector('[data-board-frame]')?.getAttribute('data-fen') ?? '').split(' ')[1] === 'w',
        ply + 1,
        { timeout: 30000 },
      );
    }
    assert.match(await fen(), / w .* 4$/);
    assert.equal(await page.locator('[data-match-result]').count(), 0);
    await page.screenshot({ path: `${SHOTS}web-mirror-other-port-bot-game.png` });

    // The game's card: the names use the card's free room, at 1400 and at 800 pixels wide.
    for (const width of [1400, 800]) {
      await page.setViewportSize({ width, height: 900 });
      await page.click('[data-tab=games]');
      const names = await page.locator('.game-card .player-name').evaluateAll((spans) =>
        spans.map((span) => ({ text: span.textContent, cut: span.scrollWidth > span.clientWidth })));
      assert.deepEqual(names.map((n) => n.cut), [false, false], JSON.stringify(names));
      assert.match(names[1].text, /^Bot .+ \(400\)$/);
      await page.screenshot({ path: `${SHOTS}web-mirror-game-card-${width}.png` });
    }
    assert.deepEqual(elsewhere, []);
    assert.deepEqual(errors, []);
    await page.close();
  });
});
