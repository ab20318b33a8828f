// Native perft of pawnforge-cli against Stockfish's `go perft` on one thread. Each side is timed
// around the perft itself (the CLI as a whole process, Stockfish from `go perft` to its node
// count), best of three.
// usage: node bench/native_perft.mjs CLI STOCKFISH
import { spawn, spawnSync } from 'node:child_process';
import { createInterface } from 'node:readline';
import { figureLine } from './timing.mjs';

const [cli, stockfish] = process.argv.slice(2);
const runs = 3;
const cases = [
  { label: 'start', depth: 6, fen: null },
  { label: 'kiwipete', depth: 5, fen: 'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1' },
];

function cliPerft({ depth, fen }) {
  const args = ['perft', String(depth), ...(fen ? ['--fen', fen] : [])];
  const start = process.hrtime.bigint();
  const run = spawnSync(cli, args, { encoding: 'utf8', maxBuffer: 1 << 20 });
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  if (run.status !== 0) throw new Error(`${cli} ${args.join(' ')} failed: ${run.stderr}`);
  const lines = run.stdout.trim().split('\n');
  return { seconds, nodes: Number(lines[lines.length - 1]) };
}

// One Stockfish process for every measurement: lines are awaited one by one.
function startStockfish() {
  const child = spawn(stockfish, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  const waiting = [];
  createInterface({ input: child.stdout }).on('line', (line) => {
    for (const [i, w] of waiting.entries()) {
      if (w.match(line)) {
        waiting.splice(i, 1);
        w.resolve(line);
        break;
      }
    }
  });
  const send = (text) => child.stdin.write(`${text}\n`);
  const until = (match) => new Promise((resolve) => waiting.push({ match, resolve }));
  return { child, send, until };
}

const engine = startStockfish();
engine.send('uci');
await engine.until((l) => l === 'uciok');
engine.send('setoption name Threads value 1');
engine.send('isready');
await engine.until((l) => l === 'readyok');

async function stockfishPerft({ depth, fen }) {
  engine.send(fen ? `position fen ${fen}` : 'position startpos');
  engine.send('isready');
  await engine.until((l) => l === 'readyok');
  const start = process.hrtime.bigint();
  engine.send(`go perft ${depth}`);
  const line = await engine.until((l) => l.startsWith('Nodes searched'));
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  return { seconds, nodes: Number(line.split(':')[1]) };
}

let failures = 0;
for (const c of cases) {
  let ours = { seconds: Infinity };
  let theirs = { seconds: Infinity };
  for (let i = 0; i < runs; i++) {
    const a = cliPerft(c);
    const b = await stockfishPerft(c);
    if (a.seconds < ours.seconds) ours = a;
    if (b.seconds < theirs.seconds) theirs = b;
  }
  if (ours.nodes !== theirs.nodes) {
    console.log(`native perft ${c.label} d${c.depth}: node counts differ (pawnforge ${ours.nodes}, Stockfish ${theirs.nodes})`);
    failures++;
    continue;
  }
  console.log(figureLine(`native perft ${c.label} d${c.depth} vs Stockfish (1 thread)`, 'Stockfish', ours.seconds, theirs.seconds, 0.5));
}
engine.send('quit');
engine.child.stdin.end();
process.exit(failures ? 1 : 0);
