// Engine-backed work of the core, driven natively by pawnforge-cli, against Stockfish driven
// directly, plus a strength table of the bots. Ratios are pawnforge's time / the raw time
// (lower is better here: they are overheads).
// usage: node bench/engine_work.mjs CLI STOCKFISH [--strength-games N]
import { spawnSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { loadCore } from '../wasm/load_core.mjs';
import { startEngine } from './uci_engine.mjs';

const [cli, stockfish] = process.argv.slice(2);
const strengthIndex = process.argv.indexOf('--strength-games');
const strengthGames = strengthIndex > 0 ? Number(process.argv[strengthIndex + 1]) : 2;
const core = await loadCore();

const seconds = (start) => Number(process.hrtime.bigint() - start) / 1e9;

function runCli(args) {
  const run = spawnSync(cli, args, { encoding: 'utf8', maxBuffer: 1 << 26 });
  if (run.status !== 0) throw new Error(`${cli} ${args.join(' ')}: ${run.stderr}`);
  return run.stdout;
}

// A 120-ply game of Stockfish against itself at a low depth: the same game every run.
async function selfPlayGame(plies) {
  const engine = await startEngine(stockfish, { Threads: 1, Hash: 16 });
  const tree = new core.GameTree();
  for (let i = 0; i < plies && !tree.getStatus().isGameOver; i++) {
    const best = await engine.search(tree.current().fen, 'go depth 5');
    if (!tree.playUci(best.split(' ')[1])) break;
  }
  engine.quit();
  const pgn = tree.toPgn();
  const fens = [tree.root().fen, ...tree.getMainlineNodes().map((n) => n.fen)];
  tree.delete();
  return { pgn, fens };
}

async function reviewOverhead() {
  const game = await selfPlayGame(120);
  mkdirSync('build/bench', { recursive: true });
  const path = 'build/bench/review-game.pgn';
  writeFileSync(path, game.pgn);

  let ours = Infinity;
  let raw = Infinity;
  for (let round = 0; round < 3; round++) {
    let start = process.hrtime.bigint();
    runCli(['review', path, '--engines', '1']);
    ours = Math.min(ours, seconds(start));

    // The same searches: one engine, one thread, Hash 64, depth 8, one line per position.
    start = process.hrtime.bigint();
    const engine = await startEngine(stockfish, { Threads: 1, Hash: 64 });
    for (const fen of game.fens) {
      engine.send('setoption name MultiPV value 1');
      engine.send('isready');
      await engine.until((l) => l === 'readyok');
      await engine.search(fen, 'go depth 8 movetime 8000');
    }
    engine.quit();
    raw = Math.min(raw, seconds(start));
  }
  const ratio = ours / raw;
  console.log(`review of a ${game.fens.length - 1}-ply game: ${ratio.toFixed(2)}x raw Stockfish searches ` +
    `(pawnforge ${ours.toFixed(2)} s, raw ${raw.toFixed(2)} s; goal <= 1.10x)${ratio <= 1.1 ? '' : ' ABOVE GOAL'}`);
}

async function botLatency() {
  const fen = 'r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8';
  for (const [elo, depth] of [[800, 6], [1400, 9], [2000, 12], [2600, 15]]) {
    let ours = Infinity;
    let raw = Infinity;
    for (let round = 0; round < 3; round++) {
      let start = process.hrtime.bigint();
      runCli(['bot', '--fen', fen, '--elo', String(elo), '--style', 'human_balanced']);
      ours = Math.min(ours, seconds(start));
      start = process.hrtime.bigint();
      const engine = await startEngine(stockfish, { Threads: 1, Hash: 64, MultiPV: 6 });
      await engine.search(fen, `go depth ${depth} movetime 8000`);
      engine.quit();
      raw = Math.min(raw, seconds(start));
    }
    console.log(`bot move at Elo ${elo} (depth ${depth}, 6 lines): ${(ours / raw).toFixed(2)}x one raw search ` +
      `(pawnforge ${ours.toFixed(3)} s, raw ${raw.toFixed(3)} s)`);
  }
}

// One game; `white`/`black` are move functions (tree) → uci. Answers 1, 0.5 or 0 for White.
async function playGame(white, black) {
  const tree = new core.GameTree();
  try {
    for (let ply = 0; ply < 200; ply++) {
      const status = tree.getStatus();
      if (status.isCheckmate) return status.turn === 'white' ? 0 : 1;
      if (status.isGameOver) return 0.5;
      const mover = status.turn === 'white' ? white : black;
      const uci = await mover(tree);
      if (!tree.playUci(uci)) throw new Error(`illegal move ${uci}`);
    }
    return 0.5;
  } finally {
    tree.delete();
  }
}

function botPlayer(elo) {
  return async (tree) => {
    const moves = tree.getPathToCurrent().map((n) => n.san).join(' ');
    const args = ['bot', '--fen', tree.current().fen, '--elo', String(elo), '--style', 'human_balanced'];
    if (moves) args.push('--moves', moves);
    return JSON.parse(runCli(args)).uci;
  };
}

async function limitedStockfish(elo) {
  const engine = await startEngine(stockfish, { Threads: 1, Hash: 16, UCI_LimitStrength: 'true', UCI_Elo: elo });
  return {
    engine,
    player: async (tree) => (await engine.search(tree.current().fen, 'go movetime 100')).split(' ')[1],
  };
}

async function strengthTable() {
  const pairings = [];
  for (const elo of [1400, 2000, 2600]) {
    const opponent = await limitedStockfish(elo);
    pairings.push({ label: `bot ${elo} vs Stockfish limited to ${elo}`, bot: botPlayer(elo), other: opponent.player, opponent });
  }
  pairings.push({ label: 'bot 2400 vs bot 1400', bot: botPlayer(2400), other: botPlayer(1400) });
  for (const p of pairings) {
    let score = 0;
    for (let g = 0; g < strengthGames; g++) {
      score += g % 2 === 0 ? await playGame(p.bot, p.other) : 1 - (await playGame(p.other, p.bot));
    }
    console.log(`strength, ${p.label}: ${score}/${strengthGames}`);
    p.opponent?.engine.quit();
  }
}

await reviewOverhead();
await botLatency();
if (strengthGames > 0) await strengthTable();
