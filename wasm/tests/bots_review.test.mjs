// The bot's move choice and the game review through the module: records in and out as JSON, the
// caller's random function driving every draw, and the driver's mistakes refused.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadCore } from '../load_core.mjs';

const core = await loadCore();

const foolsMate = 'rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3';
// A set-up position where 1. e4 happens to be legal: not an opening, so no book.
const setUp = '4k3/8/8/8/8/8/4P3/4K3 w - - 0 1';

function request(fen, playstyle = 'human_balanced', elo = 1500, movesSan = []) {
  return { fen, movesSan, bot: { engine: 'maia2', elo, adaptive: false, playstyle } };
}

/** A source answering the given values in turn (then the last one), counting its calls. */
function draws(...values) {
  const source = () => values[Math.min(source.calls++, values.length - 1)];
  source.calls = 0;
  return source;
}

function line(multipv, evalCpWhite, bestUci, bestSan, mateWhite = null) {
  return { multipv, evalCpWhite, mateWhite, bestUci, bestSan, pvUci: [bestUci], pvSan: [bestSan] };
}

test('the catalogue lists the seven styles in order with their presentation and weights', () => {
  const styles = core.playstyleCatalogue();
  assert.deepEqual(styles.map((s) => s.id),
    ['human_balanced', 'aggressive', 'defensive', 'tricky', 'positional', 'grinder', 'chaotic']);
  assert.deepEqual(styles[5], {
    id: 'grinder', label: 'Technicien de Finales', emoji: '\u23F3',
    tagline: 'Échange les dames et convertit le moindre micro-avantage en finale chirurgicale.',
    contempt: 15, weights: { kingAttack: 0.4, solidity: 1.6, tacticalTension: 0.4, simplification: 2.4 },
  });
  assert.equal(styles[3].emoji, '\u{1F9E8}');
});

test('a plan: the book from the start position drawn with the caller\'s source, else the engine at the Elo\'s depth', () => {
  const cases = [
    // [request, source value, expected plan]
    [request(core.startingFen, 'chaotic'), 0, { depth: 8, multipv: 1, bookUci: 'e2e4', bookSan: 'e4' }],
    [request(core.startingFen, 'chaotic'), 0.99, { depth: 8, multipv: 1, bookUci: 'f2f4', bookSan: 'f4' }],
    // Out of range or not a number: pulled back into [0, 1), never past the list.
    [request(core.startingFen, 'chaotic'), 7, { bookSan: 'f4' }],
    [request(core.startingFen, 'chaotic'), 'x', { bookSan: 'e4' }],
    [request(core.startingFen, 'chaotic'), NaN, { bookSan: 'e4' }],
    // An unknown style reads as human_balanced.
    [request(core.startingFen, 'old_style'), 0.99, { bookSan: 'd4' }],
    [request(setUp, 'aggressive', 950), 0, { fen: setUp, depth: 6, multipv: 6, bookUci: null, bookSan: null }],
    [request(setUp, 'aggressive', 2300), 0, { depth: 15, multipv: 6, bookUci: null }],
  ];
  for (const [req, value, expected] of cases) {
    const plan = core.planBotMove(req, () => value);
    assert.deepEqual({ ...plan, ...expected }, plan, `${req.bot.playstyle} ${req.bot.elo} ${String(value)}`);
  }
  // The book answers with a position to evaluate: the one after its move.
  const book = core.planBotMove(request(core.startingFen, 'aggressive'), Math.random);
  assert.equal(book.fen, 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1');
  // Without a function the platform's source is used.
  assert.equal(core.planBotMove(request(core.startingFen, 'aggressive'), undefined).bookSan, 'e4');
});

test('a plan fails with the core\'s French texts', () => {
  assert.deepEqual(core.planBotMove(request('nope'), Math.random), { error: 'FEN invalide : nope' });
  assert.deepEqual(core.planBotMove(request(foolsMate), Math.random), { error: 'La partie est déjà terminée.' });
  assert.deepEqual(core.planBotMove({ fen: core.startingFen }, Math.random), { error: 'champ invalide : bot' });
  assert.deepEqual(core.planBotMove({ ...request(core.startingFen), movesSan: 'e4' }, Math.random),
    { error: 'champ invalide : movesSan' });
});

test('a book plan finishes as the book move with the engine\'s evaluation of it', () => {
  const req = request(core.startingFen, 'aggressive');
  const plan = core.planBotMove(req, Math.random);
  const answer = { turn: 'black', lines: [line(1, -35, 'e7e5', 'e5')] };
  assert.deepEqual(core.finishBotMove(req, plan, answer, Math.random), {
    uci: 'e2e4', san: 'e4', evalCpWhite: -35, source: 'opening_book', flavorLine: 'Je connais bien cette ouverture.',
  });
  assert.equal(core.finishBotMove(req, plan, { turn: 'black', lines: [] }, Math.random).evalCpWhite, 0);
});

test('engine candidates are ranked with the caller\'s draws; unusable answers fail', () => {
  const req = request(setUp, 'human_balanced', 400);
  const plan = core.planBotMove(req, Math.random);
  // White moves, so White's view is the mover's.
  const answer = { turn: 'white', lines: [line(1, 100, 'e2e4', 'e4'), line(2, 0, 'e1d1', 'Kd1')] };
  // Noise of ±31 at Elo 400 against a deficit of 55: the worse move wins when the draws favour it.
  const fair = core.finishBotMove(req, plan, answer, draws(0.5, 0.5, 0));
  assert.deepEqual(fair, { uci: 'e2e4', san: 'e4', evalCpWhite: 100, source: 'style_engine',
    flavorLine: 'Continuons naturellement le développement.' });
  const source = draws(0, 0.999, 0.99);
  const lucky = core.finishBotMove(req, plan, answer, source);
  assert.deepEqual([lucky.uci, lucky.evalCpWhite, lucky.flavorLine], ['e1d1', 0, 'Voyons comment tu réponds à ça.']);
  assert.equal(source.calls, 3);

  assert.deepEqual(core.finishBotMove(req, plan, { turn: 'white', lines: [] }, Math.random),
    { error: 'Aucun coup proposé par le moteur' });
  assert.deepEqual(core.finishBotMove(req, plan, { turn: 'white', lines: [line(1, 50, 'e7e5', 'e5')] }, Math.random),
    { error: 'Aucun coup légal proposé par le moteur' });
  assert.deepEqual(core.finishBotMove(req, { fen: setUp }, answer, Math.random), { error: 'champ invalide : depth' });
  assert.deepEqual(core.finishBotMove(req, plan, { turn: 'white', lines: [{ multipv: 1 }] }, Math.random),
    { error: 'champ invalide : evalCpWhite' });
});

test('a review plan lists the positions to analyse; an illegal FEN tag fails', () => {
  const plan = core.planReview('[White "Ana"]\n[Result "0-1"]\n\n1. f3 e5 2. g4 Qh4# 0-1');
  assert.deepEqual(plan.headers, { white: 'Ana', black: 'Noirs', result: '0-1' });
  assert.deepEqual(plan.plies.map((p) => p.uci), ['f2f3', 'e7e5', 'g2g4', 'd8h4']);
  assert.equal(plan.fens.length, 5);
  assert.equal(plan.fens[4], foolsMate);
  assert.deepEqual(core.planReview('[FEN "8/8/8/8/8/8/8/8 w - - 0 1"]\n1. e4 *'),
    { error: 'Position illégale : 8/8/8/8/8/8/8/8 w - - 0 1' });
});

test('a review is assembled from one analysis per position, in order', () => {
  const plan = core.planReview('1. f3 e5 2. g4 Qh4# 0-1');
  const analyses = [
    { turn: 'white', lines: [line(1, 20, 'e2e4', 'e4')] },
    { turn: 'black', lines: [line(1, -30, 'e7e5', 'e5')] },
    { turn: 'white', lines: [line(1, -60, 'd2d4', 'd4')] },
    { turn: 'black', lines: [line(1, -9990, 'd8h4', 'Qh4#', -1)] },
    { turn: 'white', lines: [] },
  ];
  assert.equal(core.reviewDepth, 8);
  const review = core.assembleReview(plan, analyses);
  assert.deepEqual(Object.keys(review), ['headers', 'opening', 'whiteSummary', 'blackSummary', 'plies']);
  assert.equal(review.plies.length, 4);
  assert.deepEqual(review.plies[1].bestUci, 'e7e5');
  const mate = review.plies[3];
  assert.deepEqual([mate.mover, mate.evalCpWhite, mate.mateWhite, mate.classification], ['black', -10000, 0, 'best']);
  assert.ok(review.blackSummary.accuracy > review.whiteSummary.accuracy);

  // A count that does not match the plan's positions is the driver's mistake, not missing answers.
  assert.deepEqual(core.assembleReview(plan, analyses.slice(1)), { error: 'Données d’analyse illisibles' });
  assert.deepEqual(core.assembleReview(plan, 'lines'), { error: 'Données d’analyse illisibles' });
  assert.deepEqual(core.assembleReview({ headers: {} }, analyses), { error: 'champ invalide : white' });
  assert.deepEqual(core.assembleReview(plan, [...analyses.slice(0, 4), { turn: 'blue', lines: [] }]),
    { error: 'champ invalide : turn' });

  // A game without a move needs no analysis.
  const empty = core.assembleReview(core.planReview('[Black "Bo"] *'), []);
  assert.deepEqual(empty.plies, []);
  assert.equal(empty.opening, null);
  assert.deepEqual([empty.whiteSummary, empty.blackSummary], [core.newSideSummary(), core.newSideSummary()]);
});

test('tags are read case-insensitively, UTCDate before Date, empty values absent', () => {
  assert.deepEqual(core.readPgnHeaders('[white " Zoé "]\n[Black ""]\n[BlackElo "1800"]\n[Date "2024.01.02"]\n[UTCDate "2024.01.03"]'),
    { white: 'Zoé', black: 'Noirs', blackElo: '1800', date: '2024.01.03' });
  assert.deepEqual(core.readPgnHeaders(''), { white: 'Blancs', black: 'Noirs' });
});
