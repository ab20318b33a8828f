// Engine output, evaluations, verdicts and French texts through the real module.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadCore } from '../load_core.mjs';

const core = await loadCore();
const afterE4 = 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1';

test('engine lines become White-view engine lines, ordered by multipv', () => {
  const analysis = core.parseUciInfoLines(afterE4, [
    'info depth 10 multipv 2 score cp 20 pv d7d5 e4d5',
    'info depth 12 seldepth 18 multipv 1 score mate -3 nodes 1000 pv e7e5 g1f3 b8c6',
    'info string NNUE enabled',
    'info depth 12 currmove e7e5 currmovenumber 1',
    'bestmove e7e5 ponder g1f3',
  ]);
  assert.equal(analysis.turn, 'black');
  assert.deepEqual(analysis.lines, [
    { multipv: 1, evalCpWhite: 9970, mateWhite: 3, bestUci: 'e7e5', bestSan: 'e5',
      pvUci: ['e7e5', 'g1f3', 'b8c6'], pvSan: ['e5', 'Nf3', 'Nc6'] },
    { multipv: 2, evalCpWhite: -20, mateWhite: null, bestUci: 'd7d5', bestSan: 'd5',
      pvUci: ['d7d5', 'e4d5'], pvSan: ['d5', 'exd5'] },
  ]);
});

test('the side to move comes from the position, whatever the FEN spacing', () => {
  const analysis = core.parseUciInfoLines(afterE4.replaceAll(' ', '_'), ['info depth 5 score cp 30 pv e7e5']);
  assert.equal(analysis.turn, 'black');
  assert.equal(analysis.lines[0].evalCpWhite, -30);
});

test('garbage and non-text lines are skipped; an unreadable FEN fails only when a line needs it', () => {
  assert.deepEqual(core.parseUciInfoLines(core.startingFen, ['garbage', 42, null, 'info depth 99999999999 score cp 1 pv e2e4']),
    { turn: 'white', lines: [] });
  assert.deepEqual(core.parseUciInfoLines('nope', ['info depth 5 score cp 30 pv e2e4']), { error: 'FEN invalide : nope' });
  assert.deepEqual(core.parseUciInfoLines('nope', []), { turn: 'white', lines: [] });
});

test('an analysis result is assembled from the request and the lines', () => {
  const lines = core.parseUciInfoLines(afterE4, ['info depth 14 multipv 1 score cp -35 pv e7e5 g1f3']);
  const result = core.assembleAnalysis({ fen: afterE4, depth: 14, multipv: 1, movesSan: ['e4'] }, lines);
  assert.equal(result.fen, afterE4);
  assert.equal(result.turn, 'black');
  assert.equal(result.evalCpWhite, 35);
  assert.equal(result.mateWhite, null);
  assert.ok(Math.abs(result.winPercentWhite - core.winPercent(35)) < 1e-12);
  assert.equal(typeof result.opening?.name, 'string');
  assert.equal(result.lines.length, 1);

  const empty = core.assembleAnalysis({ fen: afterE4 }, { turn: 'black', lines: [] });
  assert.deepEqual([empty.evalCpWhite, empty.mateWhite, empty.winPercentWhite, empty.opening], [0, null, 50, null]);
  assert.deepEqual(core.assembleAnalysis({ fen: afterE4, movesSan: [] }, { turn: 'black', lines: [] }).opening, null);
  for (const bad of [{ turn: 'black' }, { turn: 'grey', lines: [] }, { turn: 'white', lines: [{ multipv: 1 }] }, null]) {
    assert.deepEqual(core.assembleAnalysis({ fen: afterE4 }, bad), { error: 'Données d’analyse illisibles' }, JSON.stringify(bad));
  }
});

test('win percentage, SAN lines and the displayed evaluation', () => {
  assert.equal(core.winPercent(0), 50);
  assert.equal(core.winPercent(2000), core.winPercent(1500));
  assert.equal(core.winPercent(300).toFixed(1), '75.1');
  assert.deepEqual(core.uciToSanLine(core.startingFen, ['e2e4', 'e7e5', 'e1e2', 'zz']), ['e4', 'e5', 'Ke2']);
  assert.deepEqual(core.uciToSanLine(core.startingFen, ['e2e4', 'e2e4']), ['e4']);

  const neutral = core.neutralEvaluation();
  assert.deepEqual(neutral, { evalCpWhite: 0, mateWhite: null, winPercentWhite: 50 });
  const shown = { evalCpWhite: 120, mateWhite: null, winPercentWhite: 60.9 };
  const analysis = { fen: afterE4, evalCpWhite: -40, mateWhite: null, winPercentWhite: 46.3, lines: [] };
  const mated = 'rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3';
  const stalemate = '7k/5Q2/6K1/8/8/8/8/8 b - - 0 1';
  assert.deepEqual(core.displayedEvaluation(mated, null, null, shown), { evalCpWhite: -10000, mateWhite: 0, winPercentWhite: 0 });
  assert.deepEqual(core.displayedEvaluation(stalemate, null, { ...analysis, fen: stalemate }, shown), neutral);
  assert.deepEqual(core.displayedEvaluation(afterE4, null, analysis, shown), { evalCpWhite: -40, mateWhite: null, winPercentWhite: 46.3 });
  assert.deepEqual(core.displayedEvaluation(afterE4, { ...shown, fen: afterE4 }, analysis, neutral), shown);
  assert.deepEqual(core.displayedEvaluation(core.startingFen, null, analysis, shown), shown);
  assert.ok(core.displayedEvaluation(afterE4, { fen: afterE4 }, null, shown).error);
});

test('verdicts, accuracy, judged moves and side summaries', () => {
  assert.equal(core.classifyMove(60, 58), 'best');
  assert.equal(core.classifyMove(60, 57.9), 'good');
  assert.equal(core.moveAccuracy(60, 58), 91.4);
  assert.equal(core.moveAccuracy(100, 0), 0);

  const even = { evalCpWhite: 0, mateWhite: null, winPercentWhite: 50 };
  const blackBlunder = core.judgeMove({
    mover: 'black', before: { evalCpWhite: -150, mateWhite: null, winPercentWhite: 40 },
    after: { evalCpWhite: 300, mateWhite: null, winPercentWhite: 70 }, uci: 'd8h4', san: 'Qh4', bestUci: 'e7e5', bestSan: 'e5',
  });
  assert.equal(blackBlunder.classification, 'blunder');
  assert.equal(blackBlunder.isEngineBest, false);
  const bySan = core.judgeMove({ mover: 'white', before: even, after: { ...even, evalCpWhite: -900 }, uci: 'e1h1', san: 'O-O', bestUci: 'e1g1', bestSan: 'O-O' });
  assert.deepEqual([bySan.classification, bySan.accuracy, bySan.isEngineBest], ['best', 100, true]);
  assert.ok(core.judgeMove({ mover: 'white', before: even }).error);

  assert.deepEqual(core.newSideSummary(), { accuracy: 100, best: 0, good: 0, inaccuracy: 0, mistake: 0, blunder: 0 });
  assert.deepEqual(core.sideSummary([
    { classification: 'great', accuracy: 100 }, { classification: 'missed_win', accuracy: 10 }, { classification: 'good', accuracy: 80.05 },
  ]), { accuracy: 63.4, best: 1, good: 1, inaccuracy: 0, mistake: 0, blunder: 1 });
  assert.equal(core.classificationStyle('missed_win').label, 'Grosse erreur');
  assert.equal(core.classificationStyle('brilliant').label, 'Excellent');
  assert.equal(core.classificationStyle('???').key, 'good');
});

test('French words for evaluations, moves and review comments', () => {
  const words = [[-49, null, 'position équilibrée'], [-50, null, 'léger avantage aux Noirs'], [9970, 3, 'mat en 3 pour les Blancs'],
    [-9980, -2, 'mat en 2 pour les Noirs'], [10000, 0, 'échec et mat'], [350, undefined, 'avantage décisif aux Blancs']];
  for (const [cp, mate, text] of words) assert.equal(core.evalWords(cp, mate), text, `${cp} ${mate}`);
  assert.equal(core.describeMove(core.startingFen, 'g1f3'), 'Le cavalier g1 va en f3');
  assert.equal(core.describeMove(core.startingFen, 'e2e5'), 'e2e5');
  assert.equal(core.reviewComment({ classification: 'best', isEngineBest: true, bestText: '', evalBeforeWhiteCp: 0,
    mateBefore: null, evalAfterWhiteCp: -200, mateAfter: null }), 'Le meilleur coup de la position. Net avantage aux Noirs.');
  assert.equal(core.reviewComment({ classification: 'inaccuracy', bestText: 'Le cavalier g1 va en f3', evalBeforeWhiteCp: 60,
    evalAfterWhiteCp: 70 }), 'On reste sur : léger avantage aux Blancs. Un peu mieux : le cavalier g1 va en f3.');
  assert.equal(core.reviewComment({ classification: 'nope' }), '');
  assert.equal(core.toFrenchNotation('exd8=Q+'), 'exd8=D+');
  assert.equal(core.capitalise('échec'), 'Échec');
});
