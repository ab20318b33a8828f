// The readers of the records the page receives or keeps, through the module: what the core
// writes reads back unchanged, and the page's library applies the order's placements.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadCore } from '../load_core.mjs';

const core = await loadCore();

const afterE4 = 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1';

test('server answers written by the core read back unchanged; unusable ones are refused', () => {
  const analysis = core.parseUciInfoLines(afterE4, ['info depth 10 multipv 1 score cp -25 pv e7e5 g1f3', 'info depth 10 multipv 2 score mate -3 pv c7c5']);
  const result = core.assembleAnalysis({ fen: afterE4, depth: 10, multipv: 2, movesSan: ['e4'] }, analysis);
  assert.deepEqual(core.readAnalysisResult(result), result);
  assert.deepEqual(core.readAnalysisResult({ ...result, lines: 'none' }), { error: 'champ invalide : lines' });
  assert.deepEqual(core.readAnalysisResult(null), { error: 'champ invalide : analyse' });

  const plan = core.planReview('1. e4 e5 2. Nf3 *');
  const answers = plan.fens.map((fen, i) => ({ turn: i % 2 ? 'black' : 'white', lines: [{ multipv: 1, evalCpWhite: 10 * i, mateWhite: null, bestUci: 'd2d4', bestSan: 'd4', pvUci: ['d2d4'], pvSan: ['d4'] }] }));
  const review = core.assembleReview(plan, answers);
  assert.deepEqual(core.readGameReview(review), review);
  assert.deepEqual(core.readGameReview({ ...review, plies: undefined }), { error: 'champ invalide : plies' });

  const move = { uci: 'e7e5', san: 'e5', evalCpWhite: -20, source: 'opening_book', flavorLine: 'Je connais bien cette ouverture.' };
  assert.deepEqual(core.readBotMove(move), move);
  assert.deepEqual(core.readBotMove({ ...move, uci: 'e5' }), { error: 'champ invalide : uci' });

  const profile = { username: 'Hikaru', ratings: { blitz: 3300 }, recentGames: [] };
  assert.deepEqual(core.readChessComProfile(profile), profile);
  assert.deepEqual(core.readChessComProfile({ username: 42 }), { error: 'champ invalide : username' });
  assert.deepEqual(core.readScanReport({ gamesAnalyzed: 1 }), { error: 'champ invalide : overallWinRatePct' });

  const recent = { id: '1', white: 'zoe', black: 'max', whiteRating: 1500, blackRating: 1480, resultText: '1-0', timeClass: 'blitz', playerWon: true, playerColor: 'white', endTime: 1765500000, pgn: '1. e4 *' };
  assert.deepEqual(core.chessComEntry(recent, '12/12/2025 01:40:00'), {
    id: 'cc_1', timestamp: 1765500000000, playedAt: '12/12/2025 01:40:00', mode: 'chesscom', whiteName: 'zoe (1500)',
    blackName: 'max (1480)', resultLabel: 'blitz', playerResult: 'win', playerColor: 'white', pgn: '1. e4 *',
  });
  assert.equal(core.chessComEntry({ ...recent, blackRating: undefined }, ''), null);
  assert.equal(core.chessComEntry({ ...recent, id: '' }, ''), null);
});

test('stored values: settings over the defaults, the client id, a saved game in its normalised form', () => {
  const settings = core.readSettings({ botElo: 1800, volume: 7, extra: 'kept' });
  assert.equal(settings.botElo, 1800);
  assert.equal(settings.volume, 0.8);
  assert.equal(settings.extra, 'kept');
  assert.deepEqual(core.readSettings('not a record'), core.defaultSettings());

  assert.equal(core.readClientId('0123456789abcdef01234567'), '0123456789abcdef01234567');
  for (const bad of ['0123456789ABCDEF01234567', '0123', 42, null]) assert.equal(core.readClientId(bad), null);

  const stored = { pgn: '1. e4 *', note: 'from a newer version', id: 'bot_1', timestamp: 1700000000000, mode: 'bot', playerResult: null };
  const game = core.readSavedGame(stored);
  assert.deepEqual(Object.keys(game), ['id', 'timestamp', 'mode', 'pgn', 'note']);
  assert.deepEqual(core.readSavedGame({ id: 'x', pgn: '', mode: 'online' }), { error: 'champ invalide : mode' });
});

test('the library order: placements applied to a list give the whole-list upsert', () => {
  const order = new core.LibraryOrder();
  try {
    let list = [];
    let expected = [];
    const saves = [['a', 10], ['b', 30], ['c', 20], ['a', 40], ['d', 20], ['e', 5]];
    for (const [id, timestamp] of saves) {
      const record = { id, timestamp, mode: 'bot', pgn: '*' };
      const placement = order.upsert(JSON.stringify(record), 4);
      if (placement.replaced !== null) list.splice(placement.replaced, 1);
      list.splice(placement.index, 0, record);
      for (const position of placement.dropped) list.splice(position, 1);
      expected = core.upsertGames(expected, [record], 4).games;
      assert.deepEqual(list.map((g) => g.id), expected.map((g) => g.id));
    }
    assert.deepEqual(order.upsert(JSON.stringify({ id: 'f' }), 4), { error: 'champ invalide : pgn' });
    assert.equal(order.size(), 4);
    // Columns of a stored list: ids, timestamps (NaN: none), flags (1: in progress, 2: pgn is a text).
    const ids = ['x', 'y', 'z', 7, 'w'];
    assert.deepEqual(order.load(ids, new Float64Array([1, 2, 3, 4, Number.NaN]), new Uint8Array([2, 3, 0, 2, 2]), 10), [1, 0, 4]);
    assert.deepEqual(order.load(ids, new Float64Array([1, 2, 3, 4, 5]), new Uint8Array([2, 3, 2, 2, 2]), 1), [1]);
  } finally {
    order.delete();
  }
});
