// The review screen and the analysis board as the player sees them, in the web mirror (Chromium,
// the Pawnforge server with one Stockfish):
// - a PGN file opened for review, from the file's choice to the review drawn (graph and verdict
//   card), against `pawnforge-cli review` of the same file in the same run (goal <= 1.10x);
// - a move on the analysis board to its depth-13 lines and arrow drawn, against one raw search of
//   that position at depth 13 with 3 lines (goal <= 1.15x), the median of per-move ratios.
// usage: node bench/review_latency.mjs CLI STOCKFISH [moves]
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startEngine } from './uci_engine.mjs';
import { launchChromium } from '../ui/tests/e2e/support/browser.mjs';
import { startAppServer } from '../ui/tests/e2e/support/app_server.mjs';
import { clickMove } from '../ui/tests/e2e/support/board_page.mjs';

const [cli, stockfish, movesArg] = process.argv.slice(2);
const MOVES = Number(movesArg ?? 8);
const REVIEW_GOAL = 1.1;
const MOVE_GOAL = 1.15;
const ROUNDS = 3;
// A 30-move game, so the review's 61 searches dominate both figures.
const GAME = `[White "Alice"]
[Black "Bob"]

1. e4 c5 2. Nf3 d6 3. d4 cxd4 4. Nxd4 Nf6 5. Nc3 a6 6. Be3 e5 7. Nb3 Be6 8. f3 Be7 9. Qd2 O-O
10. O-O-O Nbd7 11. g4 b5 12. g5 b4 13. Ne2 Ne8 14. f4 a5 15. f5 a4 16. Nbd4 exd4 17. Nxd4 b3
18. Kb1 bxc2+ 19. Nxc2 Bb3 20. axb3 axb3 21. Na3 Ne5 22. h4 Ra4 23. Qc3 Qa8 24. Bd4 Rxa3
25. bxa3 Nc4 26. Qxb3 Nxa3+ 27. Kb2 Nxd1+ 28. Rxd1 Qa2+ 29. Kc3 Rc8+ 30. Kd3 Qc2+ *
`;
// The moves played on the analysis board, White and Black alternately.
const LINE = ['e2e4', 'c7c5', 'g1f3', 'd7d6', 'd2d4', 'c5d4', 'f3d4', 'g8f6', 'b1c3', 'a7a6'];

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

async function openAnalysis(browser, serverUrl) {
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 1400, height: 900 });
  await page.addInitScript(() => {
    const seen = { lastPress: 0, shown: [] };
    window.__analysisLatency = seen;
    document.addEventListener('pointerdown', () => (seen.lastPress = performance.now()), true);
    // The first time the board carries an arrow for its position after a press: lines and arrow drawn.
    new MutationObserver(() => {
      const frame = document.querySelector('[data-board-frame]');
      const shapes = JSON.parse(frame?.getAttribute('data-shapes') ?? '[]');
      const fen = frame?.getAttribute('data-fen');
      if (seen.lastPress && shapes.length > 0 && document.querySelector('[data-engine-line="1"]') && seen.shown.at(-1)?.fen !== fen) {
        seen.shown.push({ fen, ms: performance.now() - seen.lastPress });
      }
    }).observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ['data-shapes', 'data-fen'] });
  });
  await page.goto(`${serverUrl}/`);
  await page.evaluate((settings) => {
    localStorage.clear();
    localStorage.setItem('pawnforge_settings_v1', JSON.stringify(settings));
  }, { serverUrl, animationMs: 0, showEngineArrows: true, muted: true });
  await page.goto(`${serverUrl}/`);
  await page.locator('.tab', { hasText: 'Analyser' }).click();
  return page;
}

async function reviewShown(browser, serverUrl, file) {
  const page = await browser.context.newPage();
  await page.goto(`${serverUrl}/`);
  await page.evaluate((settings) => {
    localStorage.clear();
    localStorage.setItem('pawnforge_settings_v1', JSON.stringify(settings));
  }, { serverUrl, animationMs: 0, muted: true });
  await page.goto(`${serverUrl}/`);
  const chooser = page.waitForEvent('filechooser');
  await page.locator('button', { hasText: 'Ouvrir un .pgn' }).click();
  const start = process.hrtime.bigint();
  await (await chooser).setFiles(file);
  await page.waitForSelector('[data-eval-graph]', { timeout: 300000 });
  await page.waitForSelector('[data-verdict]');
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  await page.close();
  return seconds;
}

function cliReview(file) {
  const start = process.hrtime.bigint();
  execFileSync(cli, ['review', file], { stdio: ['ignore', 'ignore', 'inherit'] });
  return Number(process.hrtime.bigint() - start) / 1e9;
}

const dir = mkdtempSync(join(tmpdir(), 'pawnforge-bench-'));
const file = join(dir, 'partie.pgn');
writeFileSync(file, GAME);
const server = await startAppServer();
const browser = await launchChromium();
const engine = await startEngine(stockfish, { Threads: 1, Hash: 64, MultiPV: 3 });
// The first position of the line, searched by the server's engine before the measured moves.
await engine.search('rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1', 'go depth 13');
let failed = false;
try {
  const app = [];
  const raw = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    app.push(await reviewShown(browser, server.url, file));
    raw.push(cliReview(file));
  }
  const ratio = median(app) / median(raw);
  console.log(
    `review shown: ${ratio.toFixed(2)}x pawnforge-cli review (median ${median(app).toFixed(2)} s from the file chosen to the ` +
      `review drawn, CLI ${median(raw).toFixed(2)} s; goal <= ${REVIEW_GOAL}x)${ratio <= REVIEW_GOAL ? '' : ' ABOVE GOAL'}`,
  );

  const page = await openAnalysis(browser, server.url);
  // The first move brings the review panel with its tabs; the engine's lines are on "Moteur".
  await clickMove(page, LINE[0].slice(0, 2), LINE[0].slice(2, 4));
  await page.locator('.review-tab', { hasText: 'Moteur' }).click();
  await page.waitForSelector('[data-engine-line="1"]', { timeout: 120000 });
  const ratios = [];
  const shownTimes = [];
  const rawTimes = [];
  for (const uci of LINE.slice(1, MOVES + 1)) {
    const count = await page.evaluate(() => window.__analysisLatency.shown.length);
    await clickMove(page, uci.slice(0, 2), uci.slice(2, 4));
    await page.waitForFunction((n) => window.__analysisLatency.shown.length > n, count, { timeout: 120000 });
    const { shown } = await page.evaluate(() => window.__analysisLatency);
    const last = shown.at(-1);
    // The peer searches the same positions in the same order as the server's engine, so both
    // hash tables hold the same.
    const start = process.hrtime.bigint();
    await engine.search(last.fen, 'go depth 13');
    const rawSeconds = Number(process.hrtime.bigint() - start) / 1e9;
    shownTimes.push(last.ms / 1000);
    rawTimes.push(rawSeconds);
    ratios.push(last.ms / 1000 / rawSeconds);
  }
  await page.close();
  const moveRatio = median(ratios);
  console.log(
    `analysis lines shown: ${moveRatio.toFixed(2)}x raw depth-13 search with 3 lines (median ${(median(shownTimes) * 1000).toFixed(1)} ms ` +
      `from the move to the lines and arrow drawn, raw ${(median(rawTimes) * 1000).toFixed(1)} ms, ${ratios.length} moves; ` +
      `goal <= ${MOVE_GOAL}x)${moveRatio <= MOVE_GOAL ? '' : ' ABOVE GOAL'}`,
  );
} catch (error) {
  console.error('bench: review latency failed:', error);
  failed = true;
} finally {
  engine.quit();
  await browser.close();
  await server.stop();
}
process.exit(failed ? 1 : 0);
