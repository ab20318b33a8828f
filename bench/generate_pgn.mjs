// Writes a large PGN file of random legal games played with the wasm core: tag pairs, comments,
// annotation glyphs and one-move variations sprinkled in, as real databases have them.
// usage: node bench/generate_pgn.mjs OUT_FILE GAMES
import { writeFileSync } from 'node:fs';
import { loadCore } from '../wasm/load_core.mjs';

const [outFile, gamesArg] = process.argv.slice(2);
const gameCount = Number(gamesArg);
if (!outFile || !(gameCount > 0)) {
  console.error('usage: node bench/generate_pgn.mjs OUT_FILE GAMES');
  process.exit(2);
}

// Seeded, so every run replays the same file.
function mulberry32(seed) {
  return () => {
    seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
const random = mulberry32(20240611);
const pick = (list) => list[Math.floor(random() * list.length)];

const core = await loadCore();
const maxPlies = 160;
const results = ['1-0', '0-1', '1/2-1/2', '*'];

function moveNumber(ply, forced) {
  const n = Math.ceil(ply / 2);
  return ply % 2 === 1 ? `${n}. ` : forced ? `${n}... ` : '';
}

function randomGame(index) {
  const tree = new core.GameTree();
  const tokens = [];
  let forceNumber = true;
  try {
    for (let ply = 1; ply <= maxPlies; ply++) {
      const fenBefore = tree.current().fen;
      const moves = core.legalMoves(fenBefore);
      if (moves.length === 0) break;
      const node = tree.playUci(pick(moves));
      let text = moveNumber(ply, forceNumber) + node.san;
      forceNumber = false;
      const roll = random();
      if (roll < 0.04) text += pick(['!', '?', '!?', '?!']);
      else if (roll < 0.08) text += ` $${1 + Math.floor(random() * 6)}`;
      if (random() < 0.1) text += ` {Coup ${ply} : la position reste ${pick(['tendue', 'égale', 'ouverte'])}.}`;
      if (random() < 0.05 && moves.length > 1) {
        const other = core.uciToSan(fenBefore, pick(moves.filter((m) => m !== node.uci)));
        text += ` (${moveNumber(ply, true)}${other})`;
        forceNumber = true;
      }
      tokens.push(text);
      if (node.fen && core.positionStatus(node.fen).isGameOver) break;
    }
  } finally {
    tree.delete();
  }
  const result = pick(results);
  const tags = [
    ['Event', `Partie d'entraînement ${index + 1}`],
    ['Site', 'Pawnforge'],
    ['Date', '2024.06.11'],
    ['Round', String(index + 1)],
    ['White', `Joueur "A" ${index % 17}`],
    ['Black', `Joueur B\\${index % 13}`],
    ['Result', result],
  ];
  const header = tags.map(([name, value]) => `[${name} "${value.replace(/[\\"]/g, (c) => `\\${c}`)}"]`).join('\n');
  const body = [];
  let line = '';
  for (const token of [...tokens, result]) {
    if (line.length + token.length + 1 > 79) {
      body.push(line);
      line = token;
    } else {
      line = line ? `${line} ${token}` : token;
    }
  }
  body.push(line);
  return `${header}\n\n${body.join('\n')}\n`;
}

const games = [];
for (let i = 0; i < gameCount; i++) games.push(randomGame(i));
writeFileSync(outFile, games.join('\n'));
