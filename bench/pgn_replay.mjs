// PGN parse + SAN replay of every main line: the wasm core against chessops on the same text.
// usage: node bench/pgn_replay.mjs FILE
import { readFileSync } from 'node:fs';
import { parsePgn, startingPosition } from 'chessops/pgn';
import { parseSan } from 'chessops/san';
import { loadCore } from '../wasm/load_core.mjs';
import { bestSecondsPerCall, figureLine } from './timing.mjs';

const file = process.argv[2];
const text = readFileSync(file, 'utf8');
const core = await loadCore();

function chessopsReplay() {
  let games = 0;
  let plies = 0;
  for (const game of parsePgn(text)) {
    games++;
    const start = startingPosition(game.headers);
    if (start.isErr) continue;
    const pos = start.value;
    for (const node of game.moves.mainline()) {
      const move = parseSan(pos, node.san);
      if (!move) break;
      pos.play(move);
      plies++;
    }
  }
  return { games, plies };
}

const ours = bestSecondsPerCall(() => core.pgnReplayCount(text), { rounds: 3, minSeconds: 1 });
const peer = bestSecondsPerCall(chessopsReplay, { rounds: 3, minSeconds: 1 });
const same = ours.result.games === peer.result.games && ours.result.plies === peer.result.plies;
const size = `${(text.length / 1e6).toFixed(1)} MB, ${ours.result.games} games, ${ours.result.plies} plies`;
if (!same) {
  console.log(`PGN replay (${size}): counts differ (pawnforge ${JSON.stringify(ours.result)}, chessops ${JSON.stringify(peer.result)})`);
  process.exit(1);
}
console.log(figureLine(`PGN parse + SAN replay (${size})`, 'chessops', ours.seconds, peer.seconds, 5));
