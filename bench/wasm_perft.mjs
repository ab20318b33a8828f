// Perft of the wasm core under node against chessops and chess.js, each peer at the first depth
// where one call takes at least a second (so its JIT has warmed up); the core runs the same
// depth, repeated to a second or more per round, best of three rounds.
import { Chess } from 'chess.js';
import { parseFen } from 'chessops/fen';
import { Chess as ChessopsPosition } from 'chessops/chess';
import { perft as chessopsPerft } from 'chessops/debug';
import { loadCore } from '../wasm/load_core.mjs';
import { bestSecondsPerCall, figureLine } from './timing.mjs';

const core = await loadCore();
const positions = [
  ['start', core.startingFen],
  ['kiwipete', 'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1'],
];

const peers = [
  {
    name: 'chessops',
    goal: 5,
    prepare: (fen) => ChessopsPosition.fromSetup(parseFen(fen).unwrap()).unwrap(),
    perft: (pos, depth) => chessopsPerft(pos, depth),
  },
  {
    name: 'chess.js',
    goal: 20,
    prepare: (fen) => new Chess(fen),
    perft: (game, depth) => game.perft(depth),
  },
];

function timeOnce(fn) {
  const start = process.hrtime.bigint();
  const result = fn();
  return { seconds: Number(process.hrtime.bigint() - start) / 1e9, result };
}

let failures = 0;
for (const peer of peers) {
  for (const [label, fen] of positions) {
    const state = peer.prepare(fen);
    let depth = 1;
    let run = timeOnce(() => peer.perft(state, depth));
    while (run.seconds < 1) {
      depth++;
      run = timeOnce(() => peer.perft(state, depth));
    }
    // A short first run may still include the JIT warming up: run it once more.
    const peerSeconds = run.seconds < 3 ? Math.min(run.seconds, timeOnce(() => peer.perft(state, depth)).seconds) : run.seconds;
    const ours = bestSecondsPerCall(() => core.perft(fen, depth));
    if (ours.result !== run.result) {
      console.log(`wasm perft ${label} d${depth}: node counts differ (pawnforge ${ours.result}, ${peer.name} ${run.result})`);
      failures++;
      continue;
    }
    console.log(figureLine(`wasm perft ${label} d${depth} vs ${peer.name}`, peer.name, ours.seconds, peerSeconds, peer.goal));
  }
}
process.exit(failures ? 1 : 0);
