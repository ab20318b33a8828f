// Checks the three launches of the desktop app check: the reports and the store files on disk.
//   node check_app_report.mjs OUTPUT_DIR
import { existsSync, readFileSync } from 'node:fs';
import assert from 'node:assert/strict';
import { check, finish } from './named_checks.mjs';

const [out] = process.argv.slice(2);
const json = (path) => JSON.parse(readFileSync(`${out}/${path}`, 'utf8'));
const file = (phase, key) => json(`${phase}-store/${key}.json`);

const edit = json('edit-report.json');
const reload = json('reload-report.json');
const restore = json('restore-report.json');
for (const [phase, report] of Object.entries({ edit, reload, restore })) {
  check(`${phase}: the probe ran in the product page without error`, () => {
    assert.equal(report.phase, phase);
    assert.equal(report.error, undefined);
    assert.equal(report.href, 'pawnforge://localhost/index.html');
  });
}
check('edit: every tab and header button shows its screen; the server is unreachable, so "Hors-ligne"', () => {
  assert.deepEqual(edit.screens, ['analysis', 'games', 'chesscom_scanner', 'home', 'settings', 'profile']);
  assert.equal(edit.offlineBadge, 'Hors-ligne');
});
check('edit: each change is in "{key}.json" on disk', () => {
  const settings = file('edit', 'pawnforge_settings_v1');
  assert.deepEqual(
    { boardTheme: settings.boardTheme, coordinates: settings.coordinates, botTimeIdx: settings.botTimeIdx, muted: settings.muted, volume: settings.volume, serverUrl: settings.serverUrl, name: settings.name },
    { boardTheme: 'slate', coordinates: false, botTimeIdx: 3, muted: true, volume: 0.35, serverUrl: 'http://127.0.0.1:19', name: 'Zoé' },
  );
});
check('edit: the game went only after "Supprimer cette partie ?"', () => {
  assert.deepEqual(edit.questions, ['Supprimer cette partie ?']);
  assert.deepEqual(file('edit', 'pawnforge_saved_games_v1').map((g) => g.id), ['bot_5', 'bot_4', 'bot_3', 'bot_1']);
});
check('edit: the backup went to Documents/Pawnforge/Sauvegardes through the native command', () => {
  assert.match(edit.backupMessage ?? '', /^Sauvegarde enregistrée : .*\/Documents\/Pawnforge\/Sauvegardes\/pawnforge-sauvegarde-\d+\.json$/);
  assert.ok(existsSync(`${out}/backup.json`), 'no backup file');
  const backup = json('backup.json');
  assert.deepEqual(Object.keys(backup), ['app', 'settings', 'games']);
  assert.deepEqual(backup.settings, file('edit', 'pawnforge_settings_v1'));
  assert.deepEqual(backup.games, file('edit', 'pawnforge_saved_games_v1'));
});
check('reload: the next launch shows the edits read from disk', () => {
  assert.equal(reload.greeting, 'Bonjour Zoé, on joue ?');
  assert.equal(reload.soundTitle, 'Activer les sons');
  assert.equal(reload.selectedTheme, 'slate');
  assert.equal(reload.coordinates, false);
  assert.equal(reload.volumeText, '35 %');
  assert.equal(reload.gamesTitle, 'Mes parties (4)');
});
check('reload: a saved game reviewed by the local engine, its verdict card shown and its accuracies on disk', () => {
  assert.equal(reload.review?.screen, 'analysis');
  assert.ok(['best', 'great', 'brilliant', 'good', 'inaccuracy', 'mistake', 'blunder', 'missed_win'].includes(reload.review.verdict), reload.review.verdict);
  assert.match(reload.review.card ?? '', /coup 1/);
  assert.ok(Number(reload.review.whiteAccuracy) > 0);
  const stored = file('reload', 'pawnforge_saved_games_v1').find((g) => g.id === 'bot_5');
  assert.deepEqual(stored.accuracy, reload.review.stored);
  assert.ok(stored.accuracy.white > 0 && stored.accuracy.black > 0);
});
check('reload: the coach answers on the reviewed move with no model, then through Ollama on the loopback', () => {
  assert.match(reload.coach?.disabled ?? '', /^Mode Pur Moteur actif — Meilleur coup Stockfish : \S+\.\n\nStockfish conseille : .+\.$/);
  assert.match(reload.coach?.ollama ?? '', /^Le pion e2 avance en e4 pour prendre le centre\.\n\nStockfish conseille : .+\.$/);
  const calls = json('ollama-calls.json');
  assert.equal(calls.length, 1);
  assert.equal(calls[0].url, '/api/chat');
  assert.deepEqual(calls[0].body.messages.map((m) => m.role), ['system', 'user']);
  assert.match(calls[0].body.messages[1].content, /Question du joueur : Quel était le bon plan \?/);
});
check('restore: the backup fills an empty profile with nothing lost', () => {
  assert.equal(restore.emptyGreeting, 'Bonjour Joueur, on joue ?');
  assert.equal(restore.restoreMessage, 'Sauvegarde restaurée (4 parties).');
  assert.equal(restore.greeting, 'Bonjour Zoé, on joue ?');
  assert.deepEqual(file('restore', 'pawnforge_settings_v1'), file('edit', 'pawnforge_settings_v1'));
  assert.deepEqual(file('restore', 'pawnforge_saved_games_v1'), file('edit', 'pawnforge_saved_games_v1'));
});
for (const phase of ['edit', 'reload', 'restore']) {
  check(`${phase}: a screenshot of the window`, () => assert.ok(existsSync(`${out}/${phase}.png`)));
}
finish((failed) => `${failed === 0 ? 'all' : failed} checks ${failed === 0 ? 'passed' : 'failed'}`);
