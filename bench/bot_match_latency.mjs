// The bot's answer in a game as the player sees it: time from the player's move on the board to
// the bot's move shown, in the application (web mirror in Chromium, bot move from the Pawnforge
// server with one Stockfish), at Elo 400, 1400 and 2600 with no bot delay, against one raw
// Stockfish search of the same position at the same depth and line count. Each move's time is
// set against the raw search of that same move: the ratio is the median of the per-move ratios
// (lower is better, goal <= 1.2x), the times are medians over the moves. Each line also gives the
// time the application adds to the search (median of the per-move differences); the run ends
// with the page's own round trip to the server without engine work, the part of that added time
// which no code of the page or the server can remove.
// usage: node bench/bot_match_latency.mjs STOCKFISH [moves per Elo]   (BENCH_ELOS=400,1400 to choose)
import { loadCore } from '../wasm/load_core.mjs';
import { startEngine } from './uci_engine.mjs';
import { launchChromium } from '../ui/tests/e2e/support/browser.mjs';
import { startAppServer } from '../ui/tests/e2e/support/app_server.mjs';
import { clickMove } from '../ui/tests/e2e/support/board_page.mjs';

const [stockfish, movesArg] = process.argv.slice(2);
const MOVES = Number(movesArg ?? 11);
const ELOS = (process.env.BENCH_ELOS ?? '400,1400,2600').split(',').map(Number);
const GOAL = 1.2;
// A quiet middlegame out of every opening book, White (the player) to move.
const START_FEN = 'r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 9';

const core = await loadCore();
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

function resumableGame(elo) {
  return {
    id: `bot_${Date.now()}_bnch`, timestamp: Date.now(), playedAt: '', mode: 'bot', whiteName: 'Joueur', blackName: `Bot (${elo})`,
    resultLabel: 'En cours', playerColor: 'white', inProgress: true, bot: { elo, playstyle: 'human_balanced' },
    pgn: `[SetUp "1"]\n[FEN "${START_FEN}"]\n\n*`,
  };
}

async function openResumedGame(browser, serverUrl, elo) {
  const page = await browser.context.newPage();
  // The moment of each press on the board, and the time from the last press until the board
  // itself draws the bot's answer: once the page holds a position where the player is to move
  // again, the first change of the board's last-move squares (the widget has moved the pieces).
  await page.addInitScript(() => {
    const seen = { lastPress: 0, answers: [] };
    window.__botLatency = seen;
    let shownBefore = null;
    const lastMoveSquares = () => [...document.querySelectorAll('cg-board square.last-move')].map((el) => el.cgKey).sort().join();
    document.addEventListener('pointerdown', () => (seen.lastPress = performance.now()), true);
    new MutationObserver((records) => {
      for (const record of records) {
        const fen = record.target.getAttribute?.('data-fen');
        if (record.attributeName === 'data-fen' && fen?.split(' ')[1] === 'w' && seen.lastPress) shownBefore = lastMoveSquares();
      }
    }).observe(document, { subtree: true, attributes: true, attributeFilter: ['data-fen'] });
    new MutationObserver(() => {
      if (shownBefore === null || lastMoveSquares() === shownBefore) return;
      seen.answers.push({ ms: performance.now() - seen.lastPress });
      shownBefore = null;
    }).observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ['class', 'style'] });
  });
  await page.goto(`${serverUrl}/`);
  await page.evaluate(([settings, games]) => {
    localStorage.clear();
    localStorage.setItem('pawnforge_settings_v1', JSON.stringify(settings));
    localStorage.setItem('pawnforge_saved_games_v1', JSON.stringify(games));
  }, [{ serverUrl, botDelayMs: 0, animationMs: 0, autoQueen: true, showEvalInMatch: false, muted: true }, [resumableGame(elo)]]);
  await page.goto(`${serverUrl}/`);
  await page.locator('.home-block', { hasText: 'Partie en cours' }).locator('button', { hasText: 'Reprendre' }).click();
  await page.waitForSelector('[data-match-id]');
  return page;
}

async function measureElo(browser, serverUrl, player, engine, elo) {
  const page = await openResumedGame(browser, serverUrl, elo);
  const matchTimes = [];
  const rawTimes = [];
  const added = [];
  const ratios = [];
  for (let move = 0; move < MOVES; move += 1) {
    const fen = await page.getAttribute('[data-board-frame]', 'data-fen');
    if (core.positionStatus(fen).isGameOver) break;
    const best = (await player.search(fen, 'go depth 4')).split(' ')[1];
    const answered = (await page.evaluate(() => window.__botLatency.answers.length)) + 1;
    await clickMove(page, best.slice(0, 2), best.slice(2, 4));
    await page.waitForFunction((n) => window.__botLatency.answers.length >= n || !!document.querySelector('[data-match-result]'), answered, { timeout: 120000 });
    if (await page.locator('[data-match-result]').count()) break;
    const { answers } = await page.evaluate(() => window.__botLatency);
    matchTimes.push(answers[answers.length - 1].ms / 1000);
    // The raw peer: the one search the bot's move needed, on the position the bot faced.
    const tree = core.GameTree.create(fen);
    tree.playUci(best);
    const botFen = tree.current().fen;
    tree.delete();
    const plan = core.planBotMove({ fen: botFen, movesSan: [], bot: { engine: 'maia2', elo, adaptive: false, playstyle: 'human_balanced' } }, Math.random);
    engine.send(`setoption name MultiPV value ${plan.multipv}`);
    const start = process.hrtime.bigint();
    await engine.search(plan.fen, `go depth ${plan.depth}`);
    rawTimes.push(Number(process.hrtime.bigint() - start) / 1e9);
    added.push(matchTimes.at(-1) - rawTimes.at(-1));
    ratios.push(matchTimes.at(-1) / rawTimes.at(-1));
    engine.send('setoption name MultiPV value 1');
  }
  await page.close();
  return { match: median(matchTimes), raw: median(rawTimes), added: median(added), ratio: median(ratios), count: matchTimes.length, depth: elo < 1000 ? 6 : elo < 1700 ? 9 : elo < 2300 ? 12 : 15 };
}

// The page's fetch of the health endpoint, which answers without the engine, in seconds.
async function pageRoundTrip(browser, serverUrl) {
  const page = await browser.context.newPage();
  await page.goto(`${serverUrl}/`);
  const times = await page.evaluate(async (url) => {
    const out = [];
    for (let i = 0; i < 25; i += 1) {
      const start = performance.now();
      await (await fetch(url, { cache: 'no-store' })).text();
      out.push((performance.now() - start) / 1000);
    }
    return out;
  }, `${serverUrl}/api/health`);
  await page.close();
  return median(times.slice(5));
}

const server = await startAppServer();
const browser = await launchChromium();
// The peer searches exactly the positions the server's engine searched, in the same order, so
// both hash tables hold the same; the player's moves come from another engine.
const engine = await startEngine(stockfish, { Threads: 1, Hash: 64 });
const player = await startEngine(stockfish, { Threads: 1, Hash: 16 });
let failed = false;
try {
  for (const elo of ELOS) {
    const { match, raw, added, ratio, count, depth } = await measureElo(browser, server.url, player, engine, elo);
    const verdict = ratio <= GOAL ? '' : ' ABOVE GOAL';
    console.log(
      `bot move shown, Elo ${elo} (depth ${depth}, ${count} moves): ${ratio.toFixed(2)}x raw search ` +
        `(median ${(match * 1000).toFixed(1)} ms from the player's move to the bot's move drawn, raw ${(raw * 1000).toFixed(1)} ms, ` +
        `${(added * 1000).toFixed(1)} ms added by the application; goal <= ${GOAL}x)${verdict}`,
    );
  }
  const floor = await pageRoundTrip(browser, server.url);
  console.log(`bot move shown: the page's round trip to the server without engine work, median ${(floor * 1000).toFixed(1)} ms`);
} catch (error) {
  console.error('bench: bot match latency failed:', error);
  failed = true;
} finally {
  engine.quit();
  player.quit();
  await browser.close();
  await server.stop();
}
process.exit(failed ? 1 : 0);
