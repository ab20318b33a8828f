// The rooms benchmark: many games at once (ROOMS rooms, two sockets each), each room moving at a
// steady rate, against pawnforge-server's /ws (rules, clocks and the SQLite store included) and
// against a bare relay on Node's `ws` (bench/ws_relay.mjs) in the same run. The figure is the
// time from a move sent to the opponent's receipt (the "room_state", or the relayed frame),
// p50 and p99, and the server's resident memory per room.
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import WebSocket from 'ws';

const ROOT = fileURLToPath(new URL('../', import.meta.url));
const ROOMS = Number(process.env.ROOMS_BENCH_ROOMS ?? 1000);
const MOVE_INTERVAL_MS = Number(process.env.ROOMS_BENCH_INTERVAL_MS ?? 1000);
const ROUNDS = Number(process.env.ROOMS_BENCH_ROUNDS ?? 2);
// Both sides are seated, then take turns in slices of ROOMS_BENCH_SLICE_MS (100): in its slice a
// side's share of rooms moves, one room after another at the steady rate, then the other side's
// share in the next slice, the order of the two swapped at every pair of slices (A B, B A, A B…).
// Whatever drifts or stalls for a while (the client's heap, the machine's other work) then weighs
// on both sides alike, while only one server works at a time. Each room moves every other move
// interval. Latencies are pooled per side.
// ROOMS_BENCH_TOGETHER=1 plays both sides at the same moments instead, their moves interleaved.
// The tails then merge (a stall of either process delays both sides' moves), so it compares the
// CPU per move and the medians of two builds of the server (ROOMS_BENCH_PEER below) in the same
// conditions, not their p99.
const TOGETHER = Boolean(process.env.ROOMS_BENCH_TOGETHER);
const SLICE_MS = Number(process.env.ROOMS_BENCH_SLICE_MS ?? 100);
// ROOMS_BENCH_TRACE=<file>: every measured move as [sent at (ms), latency (ms)], per side, in JSON,
// to see when the slow ones came.
const TRACE = process.env.ROOMS_BENCH_TRACE;
// ROOMS_BENCH_RELAY_ECHO=1: the relay also sends each frame back to its sender, so it writes as
// many frames per move as the server (which sends the mover its own copy of the state).
const RELAY_ECHO = Boolean(process.env.ROOMS_BENCH_RELAY_ECHO);
// A real opening (30 plies, no repetition), replayed by every room.
const GAME = 'e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 f1e1 b7b5 a4b3 d7d6 c2c3 e8g8 h2h3 c6a5 b3c2 c7c5 d2d4 d8c7 b1d2 c5d4 c3d4 a5c6 d2b3 a6a5 c1e3 a5a4'.split(' ');

// The bench client runs on a core of its own and the servers on the others, as players' browsers
// are on other machines than the server: what the client does for each frame it reads is then
// not charged to the server it measures (the server sends twice as many frames as the relay: the
// mover gets its copy of the state too). Each side in turn has the same cores. With one core only,
// or ROOMS_BENCH_PIN=0, everything shares every core.
function allowedCpus() {
  const list = readFileSync('/proc/self/status', 'utf8').match(/Cpus_allowed_list:\s*(\S+)/)?.[1] ?? '';
  return list.split(',').filter(Boolean).flatMap((range) => {
    const [from, to = from] = range.split('-').map(Number);
    return Array.from({ length: to - from + 1 }, (_, k) => from + k);
  });
}
function pinCores() {
  const cpus = allowedCpus();
  if (process.env.ROOMS_BENCH_PIN === '0' || cpus.length < 2) return null;
  const client = cpus.at(-1);
  const servers = cpus.slice(0, -1).join(',');
  try {
    execFileSync('taskset', ['-a', '-p', '-c', String(client), String(process.pid)], { stdio: 'ignore' });
  } catch {
    return null;  // no taskset: everything shares the cores
  }
  return { client, servers };
}
const PINNED = pinCores();

function start(command, args, pattern) {
  const [program, programArgs] = PINNED ? ['taskset', ['-c', PINNED.servers, command, ...args]] : [command, args];
  const child = spawn(program, programArgs, { stdio: ['ignore', 'pipe', 'inherit'] });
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

// The machine's CPU time as /proc/stat counts it, and the share the host took away (steal): on a
// virtual machine whose host is busy, the tails are the host's stalls more than either server's.
function cpuTimes() {
  const fields = readFileSync('/proc/stat', 'utf8').split('\n')[0].trim().split(/\s+/).slice(1, 9).map(Number);
  return { total: fields.reduce((a, b) => a + b, 0), steal: fields[7] ?? 0 };
}
const cpuAtStart = cpuTimes();

const hex = (n) => n.toString(16).padStart(24, '0');
const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor((sorted.length * p) / 100))];
const cpuMs = (pid) => {
  const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return ((Number(fields[11]) + Number(fields[12])) * 1000) / 100;
};
const rssKb = (pid) => Number(readFileSync(`/proc/${pid}/status`, 'utf8').match(/VmRSS:\s+(\d+)/)[1]);

/** Opens and seats every pair of one side: its sockets, then the moves' state per pair. */
async function seatPairs(side) {
  const pairs = [];
  for (let i = 0; i < ROOMS; i++) {
    const a = await open(side.url);
    const b = await open(side.url);
    pairs.push(await side.protocol.seat(a, b, i));
  }
  return pairs;
}

/**
 * Plays the game in every pair of the given sides, in slices (see above) or, TOGETHER, at the same
 * moments (a move of one side halfway between two of the other), and pools each side's latencies
 * (ms) into `side.latencies`. `first` is the side that opens the slices. Adds the client's own CPU
 * (µs) to each side's `clientMicros`: per slice when sliced, shared evenly when together.
 */
async function play(sides, first = 0) {
  const together = TOGETHER || sides.length === 1;
  const clientCpu = process.cpuUsage();
  const started = performance.now();
  // Sliced: each ply takes two move intervals, cut into slices owned in turn A B, B A, A B…; a
  // side's n-th slice of the ply belongs to its n-th group of rooms (room i is in group i % groups).
  const groups = Math.max(1, Math.round(MOVE_INTERVAL_MS / SLICE_MS));
  const sliceMs = MOVE_INTERVAL_MS / groups;
  const owner = (j) => (Math.floor(j / 2) % 2 === 0 ? [first, 1 - first] : [1 - first, first])[j % 2];
  const sliceOf = [0, 1].map((s) => Array.from({ length: 2 * groups }, (_, j) => j).filter((j) => owner(j) === s));
  const dueOf = (s, i, ply) => {
    if (together) return ply * MOVE_INTERVAL_MS + ((i * sides.length + s) * MOVE_INTERVAL_MS) / (ROOMS * sides.length);
    const group = i % groups;
    return 2 * ply * MOVE_INTERVAL_MS + sliceOf[s][group] * sliceMs + Math.floor(i / groups) * (MOVE_INTERVAL_MS / ROOMS);
  };
  let slicing = !together;
  if (slicing) {
    let cpu = process.cpuUsage();
    const tick = (n) => setTimeout(() => {
      if (!slicing) return;
      const now = process.cpuUsage();
      sides[owner(n % (2 * groups))].clientMicros += now.user - cpu.user + now.system - cpu.system;
      cpu = now;
      tick(n + 1);
    }, Math.max(0, started + (n + 1) * sliceMs - performance.now()));
    tick(0);
  }
  await Promise.all(sides.flatMap((side, s) => side.pairs.map((pair, i) => new Promise((resolve) => {
    let ply = 0;
    let sentAt = 0;
    const next = () => {
      if (ply >= GAME.length) return resolve();
      const mover = pair.sockets[ply % 2];
      const due = started + dueOf(s, i, ply);
      setTimeout(() => {
        sentAt = performance.now();
        mover.send(side.protocol.move(pair, GAME[ply]));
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
        if (k === ply % 2 || side.protocol.answers(k, frames) !== ply) return;
        if (!side.protocol.isMove(data, ply)) throw new Error(`unexpected frame for move ${ply + 1}: ${String(data).slice(0, 200)}`);
        side.latencies.push(receivedAt - sentAt);
        if (TRACE) side.trace.push([sentAt, receivedAt - sentAt]);
        ply += 1;
        next();
      });
    }
    next();
  }))));
  slicing = false;
  const used = process.cpuUsage(clientCpu);
  if (together) for (const side of sides) side.clientMicros += (used.user + used.system) / sides.length;
  for (const side of sides) for (const pair of side.pairs) for (const socket of pair.sockets) socket.terminate();
}

// The server writes its state in a fixed order, so after move n the frame holds exactly this
// text: the whole move list, closed. Searched as bytes, it checks the frame's type and every move
// so far without parsing, so the client's reading costs little more than with the relay.
const STATE_START = Buffer.from('{"type":"room_state",');
const MOVES_AFTER = GAME.map((_, ply) => Buffer.from(`"movesUci":${JSON.stringify(GAME.slice(0, ply + 1))},"movesSan":`));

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
    return data.subarray(0, STATE_START.length).equals(STATE_START) && data.indexOf(MOVES_AFTER[ply]) !== -1;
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
  // gets the second's (plies 1, 3, …). Echoed, both get every move, as with the server.
  answers(k, frames) {
    if (RELAY_ECHO) return frames - 1;
    return k === 1 ? 2 * (frames - 1) : 2 * frames - 1;
  },
  isMove() {
    return true;
  },
};

const stores = [];
const startServer = (program = `${ROOT}build/bin/pawnforge-server`) => {
  const store = mkdtempSync(join(tmpdir(), 'pawnforge-rooms-bench-'));
  stores.push(store);
  return start(program, [
    '--port', '0', '--engines', '1', '--web', `${ROOT}build/web`, '--rooms-store', process.env.ROOMS_BENCH_NO_STORE ? '' : join(store, 'rooms.sqlite'),
    '--room-connections', String(4 * ROOMS + 10), '--max-rooms', String(ROUNDS * ROOMS + 10), '--room-messages', '100',
  ], /http:\/\/127\.0\.0\.1:(\d+)/);
};
const server = await startServer();
// ROOMS_BENCH_PEER=self puts a second pawnforge-server where the relay stands (the ratio then
// shows how far the run itself moves the figure); ROOMS_BENCH_PEER=<program> another build of it.
const peerProgram = process.env.ROOMS_BENCH_PEER;
const selfPeer = Boolean(peerProgram);
const relay = selfPeer
  ? await startServer(peerProgram === 'self' ? undefined : peerProgram)
  : await start('node', [`${ROOT}bench/ws_relay.mjs`, '0', ...(RELAY_ECHO ? ['echo'] : [])], /relay (\d+)/);
try {
  const ours = { url: `ws://127.0.0.1:${server.port}/ws`, protocol: roomProtocol, pid: server.child.pid, latencies: [], trace: [], cpuMoves: 0, cpuSeating: 0, clientMicros: 0 };
  const peer = selfPeer
    ? { url: `ws://127.0.0.1:${relay.port}/ws`, protocol: roomProtocol, pid: relay.child.pid, latencies: [], trace: [], cpuMoves: 0, cpuSeating: 0, clientMicros: 0 }
    : { url: `ws://127.0.0.1:${relay.port}`, protocol: relayProtocol, pid: relay.child.pid, latencies: [], trace: [], cpuMoves: 0, cpuSeating: 0, clientMicros: 0 };
  let memoryKiB = 0;
  let rssBefore = 0;
  const seat = async (side) => {
    if (side === ours && !memoryKiB) rssBefore = rssKb(server.child.pid);
    const before = cpuMs(side.pid);
    side.pairs = await seatPairs(side);
    side.seatedAt = cpuMs(side.pid);
    side.cpuSeating += side.seatedAt - before;
  };
  const round = async (sides, first) => {
    for (const side of sides) await seat(side);
    for (const side of sides) side.seatedAt = cpuMs(side.pid);
    await play(sides, first);
    for (const side of sides) side.cpuMoves += cpuMs(side.pid) - side.seatedAt;
    // The first round's rooms are the ones measured: later rounds reuse the memory freed since.
    if (!memoryKiB) memoryKiB = (rssKb(server.child.pid) - rssBefore) / ROOMS;
  };
  // Each round opens with the other side.
  for (let r = 0; r < ROUNDS; r++) await round([ours, peer], r % 2);
  const s = ours.latencies.sort((x, y) => x - y);
  const p = peer.latencies.sort((x, y) => x - y);
  const ourName = 'pawnforge-server /ws (rules, clocks, SQLite)';
  const peerName = !selfPeer ? `Node ws relay (forwarding${RELAY_ECHO ? ', and echoing to the sender' : ' only'})` : peerProgram === 'self' ? 'a second pawnforge-server' : peerProgram;
  const row = (name, l) => `${name}: p50 ${percentile(l, 50).toFixed(2)} ms, p99 ${percentile(l, 99).toFixed(2)} ms (${l.length} moves)`;
  const moves = s.length + p.length;
  const cores = PINNED ? `bench client on CPU ${PINNED.client}, servers on CPU ${PINNED.servers}` : 'all sharing every core';
  console.log(`rooms: ${ROOMS} rooms, ${2 * ROOMS} sockets, ${TOGETHER ? `one move per room every ${MOVE_INTERVAL_MS} ms, both sides at once` : `the sides taking turns every ${SLICE_MS} ms, each room moving every ${2 * MOVE_INTERVAL_MS} ms`}, ${ROUNDS} rounds, ${cores} (load average ${loadavg().map((n) => n.toFixed(2)).join(' ')})`);
  console.log(`  ${row(ourName, s)}`);
  console.log(`  ${row(peerName, p)}`);
  console.log(`  pawnforge p90 ${percentile(s, 90).toFixed(2)} ms, p95 ${percentile(s, 95).toFixed(2)} ms, max ${s.at(-1).toFixed(1)} ms; peer p95 ${percentile(p, 95).toFixed(2)} ms`);
  console.log(`  p99 ratio (${selfPeer ? 'peer' : 'relay'} / pawnforge, higher is better): ${(percentile(p, 99) / percentile(s, 99)).toFixed(2)}`);
  console.log(`  p50 ratio (${selfPeer ? 'peer' : 'relay'} / pawnforge, higher is better): ${(percentile(p, 50) / percentile(s, 50)).toFixed(2)}`);
  console.log(`  server CPU: ${((ours.cpuMoves * 1000) / s.length).toFixed(0)} µs per move, ${((ours.cpuSeating * 1000) / (ROOMS * ROUNDS)).toFixed(0)} µs per room seated (two upgrades, a create and a join); peer ${((peer.cpuMoves * 1000) / p.length).toFixed(0)} µs per move`);
  if (TOGETHER) console.log(`  bench client CPU: ${((ours.clientMicros + peer.clientMicros) / moves).toFixed(0)} µs per move, both sides at once`);
  else console.log(`  bench client CPU: ${(ours.clientMicros / s.length).toFixed(0)} µs per move with pawnforge-server, ${(peer.clientMicros / p.length).toFixed(0)} µs with the peer`);
  console.log(`  server memory: ${memoryKiB.toFixed(1)} KiB per room (resident, sockets included)`);
  const cpuAtEnd = cpuTimes();
  const steal = (100 * (cpuAtEnd.steal - cpuAtStart.steal)) / Math.max(1, cpuAtEnd.total - cpuAtStart.total);
  console.log(`  host steal: ${steal.toFixed(1)}% of this machine's CPU time${steal >= 1 ? ' (the host stalled this machine: its stalls weigh on both tails, run again)' : ''}`);
  if (TRACE) writeFileSync(TRACE, JSON.stringify({ ours: ours.trace, peer: peer.trace }));
} finally {
  server.child.kill('SIGTERM');
  relay.child.kill('SIGTERM');
  for (const store of stores) rmSync(store, { recursive: true, force: true });
}
