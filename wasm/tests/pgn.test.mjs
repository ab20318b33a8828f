// PGN reading, replay counts and opening names, through the real module.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadCore } from '../load_core.mjs';

const core = await loadCore();

test('games come back with their tags and main line', () => {
  const pgn = '[Event "Club \\"Open\\""]\n[White "Zoé"]\n\n1. e4 {bien} e5 (1... c5) 2. Nf3 0-0 1-0\n\n1. d4 *';
  const games = core.readPgnGames(pgn);
  assert.equal(games.length, 2);
  assert.deepEqual(games[0].tags, { Event: 'Club "Open"', White: 'Zoé' });
  assert.deepEqual(games[0].moves, ['e4', 'e5', 'Nf3', 'O-O']);
  assert.deepEqual(games[1].moves, ['d4']);
  assert.deepEqual(core.readPgnGames(''), []);
});

test('text that is not valid UTF-8 inside the module still crosses as strings', () => {
  const [game] = core.readPgnGames('[Event "\uD800"]\n\n1. e4 *');
  assert.equal(typeof game.tags.Event, 'string');
});

test('replay counts games and the plies that replay legally', () => {
  const pgn = '1. e4 e5 2. Nf3 *\n\n[FEN "4k3/8/8/8/8/8/8/4K2R w K - 0 1"]\n\n1. O-O Kd7 *\n\n1. e4 e5 2. Ke3 *';
  assert.deepEqual(core.pgnReplayCount(pgn), { games: 3, plies: 3 + 2 + 2 });
});

test('openings are named by the longest matching line', () => {
  assert.deepEqual(core.identifyOpening(['e4', 'e5', 'Nf3', 'Nc6', 'Bc4', 'Bc5', 'b4']), { eco: 'C51', name: 'Gambit Evans' });
  assert.deepEqual(core.identifyOpening(['d4', 'Nf6', 'Bf4']), { eco: 'A45', name: 'Système de Londres' });
  assert.equal(core.identifyOpening([]), null);
  assert.equal(core.identifyOpening(['g3', 'e5']), null);
  assert.equal(core.identifyOpening('e4'), null);
});

test('no opening is named for moves played from a set-up position', () => {
  const moves = ['e4', 'e5'];
  assert.deepEqual(core.identifyOpening(moves, core.startingFen.replace(/ 0 1$/, ' 3 7')), { eco: 'C20', name: 'Début Ouvert (1.e4 e5)' });
  assert.equal(core.identifyOpening(moves, 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Kkq - 0 1'), null);
});
