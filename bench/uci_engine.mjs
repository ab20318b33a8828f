// A Stockfish process driven line by line from node, for the benchmarks' raw peers and opponents.
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';

export async function startEngine(path, options = {}) {
  const child = spawn(path, [], { stdio: ['pipe', 'pipe', 'ignore'] });
  const waiting = [];
  const collected = [];
  createInterface({ input: child.stdout }).on('line', (line) => {
    collected.push(line);
    const i = waiting.findIndex((w) => w.match(line));
    if (i >= 0) waiting.splice(i, 1)[0].resolve(line);
  });
  const send = (text) => child.stdin.write(`${text}\n`);
  const until = (match) => new Promise((resolve) => waiting.push({ match, resolve }));
  send('uci');
  await until((l) => l === 'uciok');
  for (const [name, value] of Object.entries(options)) send(`setoption name ${name} value ${value}`);
  send('isready');
  await until((l) => l === 'readyok');
  return {
    send,
    until,
    collected,
    async search(fen, go) {
      send(`position fen ${fen}`);
      send(go);
      return until((l) => l.startsWith('bestmove'));
    },
    quit() {
      send('quit');
      child.stdin.end();
    },
  };
}
