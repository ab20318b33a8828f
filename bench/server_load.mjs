// Load on pawnforge-server's /api/engine/analyze: throughput with 2 engines against 1, the
// latency (p50, p99) at depth 12 under 8 concurrent clients, and a polite client's latency while
// a greedy client keeps its own budget full. Each server is started here on a free loopback port
// and stopped afterwards; every request asks for a different position so no engine answers from
// an earlier search's hash. Each load client connects from its own loopback address (127.0.0.x),
// as distinct clients do: the server shares its engines out by address.
// usage: node bench/server_load.mjs SERVER WEB_DIR
import { spawn } from 'node:child_process';
import { request } from 'node:http';
import { createInterface } from 'node:readline';
import { Chess } from 'chess.js';
import { figureLine } from './timing.mjs';

const [serverPath, webDir] = process.argv.slice(2);
// Throughput is measured on searches long enough that the engines, not HTTP and the load
// client (which share the same 2 cores), dominate; latency at the page's everyday depth.
const throughputDepth = 16;
const latencyDepth = 12;

// Positions from seeded random games, 8 to 30 plies in.
function positions(count, seed) {
  let state = seed >>> 0;
  const random = () => ((state = (Math.imul(state, 1664525) + 1013904223) >>> 0) / 2 ** 32);
  const out = [];
  while (out.length < count) {
    const game = new Chess();
    const plies = 8 + Math.floor(random() * 23);
    for (let i = 0; i < plies && !game.isGameOver(); i++) {
      const moves = game.moves();
      game.move(moves[Math.floor(random() * moves.length)]);
    }
    if (!game.isGameOver()) out.push(game.fen());
  }
  return out;
}

function startServer(engines) {
  const child = spawn(serverPath, ['--port', '0', '--engines', String(engines), '--rate-limit', '0', '--queue', '64',
    '--client-connections', '64', '--web', webDir], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    createInterface({ input: child.stdout }).once('line', (line) => {
      const match = line.match(/http:\/\/[^ ]+/);
      if (!match) reject(new Error(`unexpected server line: ${line}`));
      else resolve({ url: match[0], stop: () => new Promise((done) => { child.once('exit', done); child.kill('SIGTERM'); }) });
    });
    child.once('error', reject);
  });
}

// One POST from `from`; its status, its Retry-After and its JSON body.
function post(url, path, body, from) {
  return new Promise((resolve, reject) => {
    const text = JSON.stringify(body);
    const call = request(`${url}${path}`, {
      method: 'POST',
      localAddress: from,
      agent: false,
      headers: { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(text), 'X-PF-Version': '0.5.1' },
    }, (response) => {
      let data = '';
      response.setEncoding('utf8');
      response.on('data', (chunk) => (data += chunk));
      response.on('end', () => resolve({ status: response.statusCode, retryAfter: Number(response.headers['retry-after'] ?? 0), body: data }));
    });
    call.once('error', reject);
    call.end(text);
  });
}

async function analyze(url, fen, depth, multipv, from = '127.0.0.1') {
  const start = process.hrtime.bigint();
  const answer = await post(url, '/api/engine/analyze', { fen, depth, multipv }, from);
  if (answer.status !== 200) throw new Error(`analyze ${answer.status}: ${answer.body}`);
  return Number(process.hrtime.bigint() - start) / 1e9;
}

// `clients` loops taking the next position until none is left; wall seconds and each latency.
async function drive(url, fens, clients, depth, multipv) {
  let next = 0;
  const latencies = [];
  const start = process.hrtime.bigint();
  await Promise.all(Array.from({ length: clients }, async (_, client) => {
    const from = `127.0.0.${10 + client}`;
    while (next < fens.length) latencies.push(await analyze(url, fens[next++], depth, multipv, from));
  }));
  return { seconds: Number(process.hrtime.bigint() - start) / 1e9, latencies };
}

async function withServer(engines, work) {
  const server = await startServer(engines);
  try {
    // Engines start on first use: warm every one before measuring.
    await drive(server.url, positions(engines * 2, 7), engines, 8, 1);
    return await work(server.url);
  } finally {
    await server.stop();
  }
}

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];

// Rounds alternate 1 and 2 engines, best of each, so a burst of other load on the shared
// machine does not land on one side only.
const throughputFens = positions(32, 1);
const rounds = 2;
let one = { seconds: Infinity };
let two = { seconds: Infinity };
for (let round = 0; round < rounds; round++) {
  const single = await withServer(1, (url) => drive(url, throughputFens, 4, throughputDepth, 1));
  const double = await withServer(2, (url) => drive(url, throughputFens, 4, throughputDepth, 1));
  if (single.seconds < one.seconds) one = single;
  if (double.seconds < two.seconds) two = double;
}
console.log(figureLine(`server analyze throughput (${throughputFens.length} searches, depth ${throughputDepth})`, '1 engine',
  two.seconds / throughputFens.length, one.seconds / throughputFens.length, 1.8)
  .replace('pawnforge', '2 engines'));

const latencyFens = positions(96, 2);
const latency = await withServer(2, (url) => drive(url, latencyFens, 8, latencyDepth, 3));
const sorted = latency.latencies.sort((a, b) => a - b);
console.log(`server analyze latency (depth ${latencyDepth}, multipv 3, 8 clients, 2 engines, ${sorted.length} requests): ` +
  `p50 ${(percentile(sorted, 50) * 1000).toFixed(0)} ms, p99 ${(percentile(sorted, 99) * 1000).toFixed(0)} ms, ` +
  `${(sorted.length / latency.seconds).toFixed(2)} requests/s`);

// Fairness: the polite client (one analysis at a time, the page's everyday depth) on an idle
// server, then while a greedy client keeps 8 deep 6-line searches asked at all times, asking again
// as soon as it is told to wait. Both on 2 engines, each client holding one at most.
const politeFens = positions(40, 3);
async function politeRun(url) {
  const latencies = [];
  for (const fen of politeFens) latencies.push(await analyze(url, fen, latencyDepth, 3, '127.0.0.3'));
  return latencies.sort((a, b) => a - b);
}
const idle = await withServer(2, politeRun);
const greedyFens = positions(400, 4);
const loaded = await withServer(2, async (url) => {
  let running = true;
  let nextGreedy = 0;
  let refused = 0;
  const greedy = Array.from({ length: 8 }, async () => {
    while (running) {
      const answer = await post(url, '/api/engine/analyze', { fen: greedyFens[nextGreedy++ % greedyFens.length], depth: 22, multipv: 6 }, '127.0.0.2');
      if (answer.status === 429 || answer.status === 503) {
        refused += 1;
        await new Promise((done) => setTimeout(done, 100));
      }
    }
  });
  // Let the greedy client fill its share first.
  await new Promise((done) => setTimeout(done, 1000));
  const latencies = await politeRun(url);
  running = false;
  await Promise.all(greedy);
  return { latencies, refused };
});
const idleP99 = percentile(idle, 99);
const loadedP99 = percentile(loaded.latencies, 99);
const fairness = loadedP99 / idleP99;
console.log(`server polite client p99 under a greedy client (depth ${latencyDepth}, multipv 3, ${politeFens.length} requests; ` +
  `greedy: 8 in flight at depth 22, multipv 6): ${fairness.toFixed(2)}x idle (loaded ${(loadedP99 * 1000).toFixed(0)} ms, ` +
  `idle ${(idleP99 * 1000).toFixed(0)} ms; greedy refused ${loaded.refused} times; goal <= 2x)${fairness <= 2 ? '' : ' ABOVE GOAL'}`);
