// One save into a library of 20 000 games, as the page does it during a match: time on the page's
// thread and bytes written per save, against the literal whole-list rewrite (parse the stored
// list, merge, sort, serialise everything).
// usage: vite-node --config ui/vite.config.ts bench/library_save.ts PGN_FILE
import { readFileSync } from 'node:fs';
import { performance } from 'node:perf_hooks';
import { loadCore } from '../wasm/load_core.mjs';
import { useCore } from '../ui/core/core';
import type { PawnforgeCore } from '../ui/core/types';
import { SavedGamesLibrary } from '../ui/library/saved_games';
import type { SavedGame } from '../ui/core/types';

const LIBRARY_SIZE = 20000;
const SAVES = 60;
const LITERAL_SAVES = 8;

const pgnFile = process.argv[2];
if (!pgnFile) {
  console.error('usage: vite-node --config ui/vite.config.ts bench/library_save.ts PGN_FILE');
  process.exit(2);
}
useCore((await loadCore()) as PawnforgeCore);

// Real PGN texts (tags, comments, variations) cycled over the library.
const texts = readFileSync(pgnFile, 'utf8').split(/\n\n(?=\[Event )/).filter((t) => t.trim() !== '');
const modes = ['bot', 'multiplayer', 'chesscom', 'imported'] as const;
const games: SavedGame[] = Array.from({ length: LIBRARY_SIZE }, (_, i) => ({
  id: `bot_${1700000000000 + i}_${(i * 7919).toString(36).slice(-4)}`,
  timestamp: 1700000000000 + (LIBRARY_SIZE - i) * 60000,
  playedAt: '12/12/2026 10:00:00',
  mode: modes[i % 4],
  whiteName: 'Joueur',
  blackName: 'Bot Équilibré (1400)',
  resultLabel: 'Victoire des Blancs par mat',
  playerResult: 'win',
  playerColor: 'white',
  openingName: 'Défense sicilienne, variante Najdorf',
  accuracy: i % 3 === 0 ? { white: 84.2, black: 71.9 } : undefined,
  bot: modes[i % 4] === 'bot' ? { elo: 1400, playstyle: 'human_balanced' } : undefined,
  pgn: texts[i % texts.length],
}));
const storedText = JSON.stringify(games);

// The game being played: saved after each move, its PGN one move longer each time.
const inPlay = (move: number): SavedGame => ({
  ...games[0],
  id: 'bot_1800000000000_live',
  timestamp: 1800000000000,
  inProgress: true,
  playerResult: undefined,
  resultLabel: 'En cours',
  pgn: texts[0].slice(0, 200 + move * 12),
});

const median = (values: number[]) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

// This library: the list in memory with each entry's text; a save serialises one entry and joins.
// On the desktop the list's text is joined when the native write starts (saves made while a write
// is in flight share the next one); both parts are timed, and a save counts both.
let bytes = 0;
let produce: string | (() => string) = '';
const library = new SavedGamesLibrary(LIBRARY_SIZE, (_key, text) => {
  produce = text;
  return true;
});
library.load(JSON.parse(storedText));
const saveTimes: number[] = [];
const joinTimes: number[] = [];
for (let move = 0; move < SAVES; move += 1) {
  let start = performance.now();
  library.upsertGames([inPlay(move)]);
  saveTimes.push(performance.now() - start);
  start = performance.now();
  bytes = (typeof produce === 'function' ? produce() : produce).length;
  joinTimes.push(performance.now() - start);
}
const saveCall = median(saveTimes.slice(5));
const join = median(joinTimes.slice(5));
const ours = saveCall + join;

// The literal rewrite: read the stored list, put the record first, sort, cap, serialise.
let stored = storedText;
const literalTimes: number[] = [];
for (let move = 0; move < LITERAL_SAVES; move += 1) {
  const start = performance.now();
  const record = inPlay(move);
  const list = JSON.parse(stored) as SavedGame[];
  const merged = [record, ...list.filter((g) => g.id !== record.id)];
  merged.sort((a, b) => (b.timestamp ?? 0) - (a.timestamp ?? 0));
  stored = JSON.stringify(merged.slice(0, LIBRARY_SIZE));
  literalTimes.push(performance.now() - start);
}
const literal = median(literalTimes);
const mib = (n: number) => (n / 1048576).toFixed(1);

console.log(
  `library save, ${LIBRARY_SIZE} games (${mib(storedText.length)} MiB stored): ${ours.toFixed(1)} ms on the page thread per save ` +
    `(save call ${saveCall.toFixed(2)} ms + text for the write ${join.toFixed(1)} ms, once per native write; goal ≤ 50 ms; ${ours <= 50 ? 'met' : 'MISSED'}) ` +
    `vs literal whole-list rewrite ${literal.toFixed(1)} ms: ` +
    `ratio ${(literal / ours).toFixed(1)}x; bytes written per save ${mib(bytes)} MiB (same stored format; literal ${mib(stored.length)} MiB)`,
);
