// Operations on a FEN, through the real module.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadCore } from '../load_core.mjs';

const core = await loadCore();
const castlingFen = 'r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1';
const kiwipete = 'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1';

test('FEN is validated with the French messages and written back normalised', () => {
  assert.equal(core.validateFen(core.startingFen), null);
  assert.equal(core.validateFen('hello'), 'FEN invalide : hello');
  assert.equal(core.validateFen('8/8/8/8/8/8/8/8 w - - 0 1'), 'Position illégale : 8/8/8/8/8/8/8/8 w - - 0 1');
  const cases = [
    ['rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR_b_KQkq_e3_0_1', 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1'],
    ['4k3/8/8/8/8/8/8/4K2R', '4k3/8/8/8/8/8/8/4K2R w - - 0 1'],
  ];
  for (const [fen, expected] of cases) assert.equal(core.normalizeFen(fen), expected, fen);
  assert.deepEqual(core.normalizeFen('hello'), { error: 'FEN invalide : hello' });
});

test('legal destinations list both castling forms for the king', () => {
  const dests = core.legalDestinations(castlingFen);
  assert.deepEqual([...dests.e1].sort(), ['a1', 'c1', 'd1', 'd2', 'e2', 'f1', 'f2', 'g1', 'h1']);
  assert.deepEqual(Object.keys(core.legalDestinations(core.startingFen)).length, 10);
  assert.deepEqual(core.legalDestinations('nope'), { error: 'FEN invalide : nope' });
});

test('SAN and UCI convert over a position', () => {
  const promotion = '7k/4P3/8/8/8/8/8/4K3 w - - 0 1';
  const toUci = [
    [core.startingFen, 'Nf3', 'g1f3'],
    [core.startingFen, 'Nf3!?', null],
    [castlingFen, 'O-O', 'e1h1'],
    [castlingFen, 'O-O-O', 'e1a1'],
    [promotion, 'e8=Q+', 'e7e8q'],
    [promotion, 'e8', null],
    [core.startingFen, 'e5', null],
  ];
  for (const [fen, san, uci] of toUci) assert.equal(core.sanToUci(fen, san), uci, san);
  const toSan = [
    [castlingFen, 'e1g1', 'O-O'],
    [castlingFen, 'e1h1', 'O-O'],
    [promotion, 'e7e8Q', 'e8=Q+'],
    [promotion, 'e7e8', null],
    [core.startingFen, 'e2e5', null],
    [core.startingFen, 'E2E4', null],
  ];
  for (const [fen, uci, san] of toSan) assert.equal(core.uciToSan(fen, uci), san, uci);
  assert.deepEqual(core.sanToUci('hello', 'e4'), { error: 'FEN invalide : hello' });
});

test('legal moves, perft and status', () => {
  assert.equal(core.legalMoves(core.startingFen).length, 20);
  assert.equal(core.perft(core.startingFen, 3), 8902);
  assert.equal(core.perft(kiwipete, 2), 2039);
  assert.ok(core.perft(core.startingFen, -1).error);
  assert.deepEqual(core.positionStatus('7k/5Q2/6K1/8/8/8/8/8 b - - 0 1'), {
    turn: 'black', isCheck: false, isCheckmate: false, isStalemate: true,
    isInsufficientMaterial: false, isGameOver: true,
  });
  assert.equal(core.positionStatus('7k/6Q1/6K1/8/8/8/8/8 b - - 0 1').isCheckmate, true);
});

test('promotion detection and material balance', () => {
  assert.equal(core.isPromotionMove('8/4P2k/8/8/8/8/8/4K3 w - - 0 1', 'e7', 'e8'), true);
  assert.equal(core.isPromotionMove(core.startingFen, 'e2', 'e4'), false);
  assert.equal(core.isPromotionMove(core.startingFen, 'z9', 'e8'), false);
  assert.deepEqual(core.materialBalance(core.startingFen), { capturedByWhite: [], capturedByBlack: [], netWhite: 0 });
  assert.deepEqual(core.materialBalance('rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1'),
    { capturedByWhite: ['queen'], capturedByBlack: [], netWhite: 9 });
  assert.deepEqual(core.materialBalance('x'), { error: 'FEN invalide : x' });
});
