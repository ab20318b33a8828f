// The rooms benchmark: many games at once (ROOMS rooms, two sockets each), each room moving at a
// steady rate, against pawnforge-server's /ws (rules, clocks and the SQLite store included) and
// against a bare relay on Node's `ws` (bench/ws_relay.mjs) in the same run. The figure is the
// time from a move sent to the opponent's receipt (the "room_state", or the relayed frame),
// p50 and p99, and the server's resident memory per room.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import WebSocket from 'ws';

const ROOT = fileURLToPath(new URL('../', import.meta.url));
const ROOMS = Number(process.env.ROOMS_BENCH_ROOMS ?? 1000);
const MOVE_INTERVAL_MS = Number(process.env.ROOMS_BENCH_INTERVAL_MS ?? 1000);
// Rounds in the order A B B A (ours, the relay, the relay, ours), latencies pooled per side:
// whatever drifts during the run (the client's heap, the machine's other work) weighs on both.
const ROUNDS = Number(process.env.ROOMS_BENCH_ROUNDS ?? 2);
// A real opening (30 plies, no repetition), replayed by every room.
const GAME = 'e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 f1e1 b7b5 a4b3 d7d6 c2c3 e8g8 h2h3 c6a5 b3c2 c7c5 d2d4 d8c7 b1d2 c5d4 c3d4 a5c6 d2b3 a6a5 c1e3 a5a4'.split(' ');

function start(command, args, pattern) {
  const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let text = '';
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const match = text.match(pattern);
      if (match) resolve({ child, port: Number(match[1]) });
    });
    child.once('exit', (code) => reject(new Error(`${command} ended (${code})`)));
  });
}

function open(url) {
  return new Promise((resolve, reject) => {
    const socket = new WebSocket(url, { perMessageDeflate: false });
    socket.once('open', () => {
      socket._socket.setNoDelay(true);
      resolve(socket);
    });
    socket.once('error', reject);
  });
}

const hex = (n) => n.toString(16).padStart(24, '0');
const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor((sorted.length * p) / 100))];
const cpuMs = (pid) => {
  const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return ((Number(fields[11]) + Number(fields[12])) * 1000) / 100;
};
const rssKb = (pid) => Number(readFileSync(`/proc/${pid}/status`, 'utf8').match(/VmRSS:\s+(\d+)/)[1]);

/** One table per pair: seats (or partners), then moves at the steady rate; latencies in ms. */
async function runPairs(url, protocol, seated = () => {}) {
  const latencies = [];
  let clientCpu = null;
  const pairs = [];
  for (let i = 0; i < ROOMS; i++) {
    const a = await open(url);
    const b = await open(url);
    pairs.push(await protocol.seat(a, b, i));
  }
  seated();
  clientCpu = process.cpuUsage();
  const started = performance.now();
  await Promise.all(pairs.map((pair, i) => new Promise((resolve) => {
    let ply = 0;
    let sentAt = 0;
    const phase = (i * MOVE_INTERVAL_MS) / ROOMS;
    const next = () => {
      if (ply >= GAME.length) return resolve();
      const mover = pair.sockets[ply % 2];
      const due = started + phase + ply * MOVE_INTERVAL_MS;
      setTimeout(() => {
        sentAt = performance.now();
        mover.send(protocol.move(pair, GAME[ply]));
      }, Math.max(0, due - performance.now()));
    };
    for (const [k, socket] of pair.sockets.entries()) {
      let frames = 0;
      socket.on('message', (data) => {
        // Timed on receipt: reading the frame is the client's work, not the server's.
        const receivedAt = performance.now();
        // Frames come in order, so their count says which move each answers. Only the opponent
        // of the move being waited for measures and checks its frame; the mover's own copy of
        // the server's state is counted but left unread.
        frames += 1;
        if (k === ply % 2 || protocol.answers(k, frames) !== ply) return;
        if (!protocol.isMove(data, ply)) throw new Error(`unexpected frame for move ${ply + 1}: ${String(data).slice(0, 200)}`);
        latencies.push(receivedAt - sentAt);
        ply += 1;
        next();
      });
    }
    next();
  })));
  clientCpu = process.cpuUsage(clientCpu);
  protocol.clientMicros = (protocol.clientMicros ?? 0) + clientCpu.user + clientCpu.system;
  for (const pair of pairs) for (const socket of pair.sockets) socket.terminate();
  return latencies.sort((x, y) => x - y);
}

const roomProtocol = {
  async seat(a, b, i) {
    const nextState = (socket) => new Promise((resolve) => socket.once('message', (data) => resolve(JSON.parse(String(data)))));
    const identity = (name, n) => ({ sessionId: `bench-${name}-${i}`, clientId: hex(n), playerName: name });
    a.send(JSON.stringify({ type: 'create_room', ...identity('a', 2 * i + 1), initialSeconds: 10800, incrementSeconds: 0, preferredColor: 'white' }));
    const created = await nextState(a);
    const joined = nextState(b);
    const told = nextState(a);
    b.send(JSON.stringify({ type: 'join_room', ...identity('b', 2 * i + 2), roomCode: created.roomCode }));
    await Promise.all([joined, told]);
    return { sockets: [a, b], code: created.roomCode, session: [`bench-a-${i}`, `bench-b-${i}`], ply: 0 };
  },
  move(pair, uci) {
    const session = pair.session[pair.ply++ % 2];
    return JSON.stringify({ type: 'make_move', sessionId: session, roomCode: pair.code, uci });
  },
  // Both seats get the state after every move: a socket's n-th frame follows move n.
  answers(k, frames) {
    return frames - 1;
  },
  isMove(data, ply) {
    const message = JSON.parse(String(data));
    return message.type === 'room_state' && message.movesUci.length === ply + 1;
  },
};

const relayProtocol = {
  async seat(a, b) {
    return { sockets: [a, b], ply: 0 };
  },
  move(pair, uci) {
    // The same frame a player sends to the server.
    return JSON.stringify({ type: 'make_move', sessionId: `bench-${pair.ply++ % 2}`, roomCode: 'PF-ABCDEF', uci });
  },
  // Only the partner gets a move: the second socket gets the first's (plies 0, 2, …), the first
  // gets the second's (plies 1, 3, …).
  answers(k, frames) {
    return k === 1 ? 2 * (frames - 1) : 2 * frames - 1;
  },
  isMove() {
    return true;
  },
};

const store = mkdtempSync(join(tmpdir(), 'pawnforge-rooms-bench-'));
const server = await start(`${ROOT}build/bin/pawnforge-server`, [
  '--port', '0', '--engines', '1', '--web', `${ROOT}build/web`, '--rooms-store', process.env.ROOMS_BENCH_NO_STORE ? '' : join(store, 'rooms.sqlite'),
  '--room-connections', String(4 * ROOMS + 10), '--max-rooms', String(ROUNDS * ROOMS + 10), '--room-messages', '100',
], /http:\/\/127\.0\.0\.1:(\d+)/);
const relay = await start('node', [`${ROOT}bench/ws_relay.mjs`, '0'], /relay (\d+)/);
try {
  const ours = [];
  const peer = [];
  let cpuMoves = 0;
  let cpuSeating = 0;
  let relayCpu = 0;
  let memoryKiB = 0;
  const runOurs = async () => {
    const before = rssKb(server.child.pid);
    const cpuBefore = cpuMs(server.child.pid);
    let cpuSeated = 0;
    const latencies = await runPairs(`ws://127.0.0.1:${server.port}/ws`, roomProtocol, () => (cpuSeated = cpuMs(server.child.pid)));
    cpuMoves += cpuMs(server.child.pid) - cpuSeated;
    cpuSeating += cpuSeated - cpuBefore;
    // The first round's rooms are the ones measured: later rounds reuse the memory freed since.
    if (!memoryKiB) memoryKiB = (rssKb(server.child.pid) - before) / ROOMS;
    ours.push(...latencies);
  };
  const runRelay = async () => {
    let seated = 0;
    const latencies = await runPairs(`ws://127.0.0.1:${relay.port}`, relayProtocol, () => (seated = cpuMs(relay.child.pid)));
    relayCpu += cpuMs(relay.child.pid) - seated;
    peer.push(...latencies);
  };
  for (let round = 0; round < ROUNDS; round++) {
    if (round % 2 === 0) {
      await runOurs();
      await runRelay();
    } else {
      await runRelay();
      await runOurs();
    }
  }
  ours.sort((x, y) => x - y);
  peer.sort((x, y) => x - y);
  const row = (name, s) => `${name}: p50 ${percentile(s, 50).toFixed(2)} ms, p99 ${percentile(s, 99).toFixed(2)} ms (${s.length} moves)`;
  console.log(`rooms: ${ROOMS} rooms, ${2 * ROOMS} sockets, one move per room every ${MOVE_INTERVAL_MS} ms, ${ROUNDS} rounds each (load average ${loadavg().map((n) => n.toFixed(2)).join(' ')})`);
  console.log(`  ${row('pawnforge-server /ws (rules, clocks, SQLite)', ours)}`);
  console.log(`  ${row('Node ws relay (forwarding only)', peer)}`);
  console.log(`  pawnforge p90 ${percentile(ours, 90).toFixed(2)} ms, p95 ${percentile(ours, 95).toFixed(2)} ms, max ${ours.at(-1).toFixed(1)} ms; relay p95 ${percentile(peer, 95).toFixed(2)} ms`);
  console.log(`  p99 ratio (relay / pawnforge, higher is better): ${(percentile(peer, 99) / percentile(ours, 99)).toFixed(2)}`);
  console.log(`  p50 ratio (relay / pawnforge, higher is better): ${(percentile(peer, 50) / percentile(ours, 50)).toFixed(2)}`);
  console.log(`  server CPU: ${((cpuMoves * 1000) / ours.length).toFixed(0)} µs per move, ${((cpuSeating * 1000) / (ROOMS * ROUNDS)).toFixed(0)} µs per room seated (two upgrades, a create and a join); relay ${((relayCpu * 1000) / peer.length).toFixed(0)} µs per move`);
  console.log(`  bench client CPU: ${(roomProtocol.clientMicros / ours.length).toFixed(0)} µs per move with pawnforge-server, ${(relayProtocol.clientMicros / peer.length).toFixed(0)} µs with the relay`);
  console.log(`  server memory: ${memoryKiB.toFixed(1)} KiB per room (resident, sockets included)`);
} finally {
  server.child.kill('SIGTERM');
  relay.child.kill('SIGTERM');
  rmSync(store, { recursive: true, force: true });
}
