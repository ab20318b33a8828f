// Settings, library order, statistics, profile and backups through the real module.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadCore } from '../load_core.mjs';

const core = await loadCore();

const game = (id, timestamp, extra = {}) => ({ id, timestamp, mode: 'bot', pgn: '1. e4 *', ...extra });

test('settings: defaults, field-by-field merge, unknown fields kept', () => {
  const defaults = core.defaultSettings();
  assert.equal(defaults.name, 'Joueur');
  assert.equal(defaults.volume, 0.8);
  assert.equal(defaults.serverUrl, null);
  const merged = core.mergeSettings(defaults, { botElo: 5000, muted: true, extra: [1], serverUrl: 'http://127.0.0.1:4100' });
  assert.equal(merged.botElo, 1400);
  assert.equal(merged.muted, true);
  assert.deepEqual(merged.extra, [1]);
  assert.equal(merged.serverUrl, 'http://127.0.0.1:4100');
  assert.deepEqual(core.mergeSettings(defaults, 'oops'), defaults);
  assert.equal(core.isCompleteHttpAddress('http://127.0.0.1:41'), true);
  assert.equal(core.isCompleteHttpAddress('http://127.0.0.1:'), false);
  assert.deepEqual(core.timeControls().map((c) => c.label), ['Sans pendule', 'Bullet 1+0', 'Blitz 3+2', 'Blitz 5+0', 'Rapide 10+0']);
  const reset = core.defaultSettingsKeepingProfile({ ...defaults, name: 'Zoé', shareChessCom: false });
  assert.equal(reset.name, 'Zoé');
  assert.equal(reset.shareChessCom, true);
});

test('library: upsert order, limit sparing games in progress, trimming', () => {
  const stored = [game('b', 200), game('a', 100, { inProgress: true })];
  const { games, dropped } = core.upsertGames(stored, [game('c', 300)], 2);
  assert.deepEqual(games.map((g) => g.id), ['c', 'a']);
  assert.equal(dropped, 1);
  const trimmed = core.trimLibrary([game('c', 3), game('b', 2), game('a', 1)], 2, ['a']);
  assert.deepEqual(trimmed.games.map((g) => g.id), ['c', 'a']);
  assert.equal(core.shrunkLibrarySize(500), 400);
  assert.equal(core.shrunkLibrarySize(1), 1);
  assert.equal(core.savedGameFault({ id: 'x' }), 'pgn');
  assert.equal(core.savedGameFault(game('x', 1)), '');
});

test('statistics and profile', () => {
  const games = [game('1', 1, { playerResult: 'win' }), game('2', 2, { playerResult: 'draw' }), game('3', 3, { mode: 'chesscom', playerResult: 'win' })];
  const stats = core.computeStats(games);
  assert.deepEqual(stats, { games: 2, wins: 1, draws: 1, losses: 0 });
  assert.equal(core.successRate(stats), 75);
  assert.equal(core.successRate({ games: 0, wins: 0, draws: 0, losses: 0 }), null);
  const profile = core.buildPublicProfile({ ...core.defaultSettings(), bio: 'é'.repeat(300) }, games);
  assert.equal([...profile.bio].length, 160);
  assert.deepEqual(profile.stats, stats);
  assert.equal('chesscom' in profile, false);
});

test('backups: a valid file comes back whole, a broken one says why', () => {
  const text = core.backupDocument(core.defaultSettings(), [game('a', 1)]);
  assert.match(text, /^\{\n {2}"app": "pawnforge",\n {2}"settings"/);
  const backup = core.readBackup(text);
  assert.deepEqual(backup.games, [game('a', 1)]);
  assert.equal(core.readBackup('{"app":"x"}').error, "Ce fichier n'est pas une sauvegarde Pawnforge.");
  assert.match(core.readBackup('{"app":"pawnforge","games":[{"id":"a"}]}').error, /partie n° 1 .*« pgn »/);
  assert.match(core.readBackup('pas du json').error, /^Fichier illisible/);
  assert.equal(core.appVersion(), '0.5.1');
});
