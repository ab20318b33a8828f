// The first profile of the desktop app check: a server address nothing listens on and five games.
//   node app_window_seed.mjs STORE_DIR
import { writeFileSync } from 'node:fs';

const [store] = process.argv.slice(2);
const games = [5, 4, 3, 2, 1].map((i) => ({
  id: `bot_${i}`, timestamp: 1765500000000 + i * 60000, playedAt: `12/12/2026 10:0${i}:00`, mode: 'bot',
  whiteName: 'Joueur', blackName: 'Bot Équilibré (1400)', resultLabel: 'Mat', playerResult: i % 2 ? 'win' : 'loss',
  playerColor: 'white', openingName: 'Partie italienne', bot: { elo: 1400, playstyle: 'human_balanced' }, pgn: '1. e4 e5 2. Nf3 Nc6 3. Bc4 *',
}));
writeFileSync(`${store}/pawnforge_settings_v1.json`, JSON.stringify({ serverUrl: 'http://127.0.0.1:9' }));
writeFileSync(`${store}/pawnforge_saved_games_v1.json`, JSON.stringify(games));
