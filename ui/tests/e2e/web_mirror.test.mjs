// The web mirror as a visitor first meets it: pawnforge-server serves the page and the chess core's
// WebAssembly module, and the analysis board gets the start position's analysis from the server.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import { serverAndBrowser } from './support/server_and_browser.mjs';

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
