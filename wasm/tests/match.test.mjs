// The match steps through the real module: the state crosses as JSON and comes back the same,
// the tree object is changed in place, and malformed states are refused with a message.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadCore, withTree as withCoreTree } from '../load_core.mjs';

const core = await loadCore();

const withTree = (fen, body) => withCoreTree(core, fen, body);

test('a timed game: moves, increment, flag and the state read back unchanged', () => {
  withTree(undefined, (tree) => {
    let state = core.startMatch(180, 2, 1_700_000_000_000);
    assert.deepEqual(state, { clocks: { whiteMs: 180000, blackMs: 180000, syncedAt: 1_700_000_000_000 }, incrementSeconds: 2, end: null });
    const first = core.playMatchMove(tree, state, 'e2e4', 1_700_000_005_000);
    assert.equal(first.node.san, 'e4');
    assert.equal(tree.current().uci, 'e2e4');
    state = first.state;
    assert.equal(state.clocks.whiteMs, 182000);
    assert.equal(core.matchRunningSide(tree, state), 'black');
    assert.equal(core.matchUntilFlag(tree, state, 1_700_000_006_000), 179000);
    // The page keeps the state as a plain object and hands it back: nothing is lost on the way.
    assert.deepEqual(core.judgeMatchClock(tree, structuredClone(state), 1_700_000_006_000), state);
    const late = core.judgeMatchClock(tree, state, 1_700_000_185_000);
    assert.deepEqual(late.end, { reason: 'timeout', winner: 'white', text: 'Temps écoulé, victoire des Blancs' });
    assert.equal(late.clocks.blackMs, 0);
    assert.equal(core.playerResult(late.end, 'black'), 'loss');
    assert.equal(core.matchRunningSide(tree, late), null);
    const refused = core.playMatchMove(tree, late, 'e7e5', 1_700_000_186_000);
    assert.equal(refused.node, null);
  });
});

test('takeback, resignation and the judge of a shown position', () => {
  withTree(undefined, (tree) => {
    let state = core.startMatch(0, 0, 0);
    for (const uci of ['f2f3', 'e7e5', 'g2g4']) state = core.playMatchMove(tree, state, uci, 1).state;
    state = core.takeBackMatch(tree, state, 'white', 2);
    // Back to White's turn: only White's own last move goes.
    assert.equal(tree.current().uci, 'e7e5');
    assert.deepEqual(tree.current().children, []);
    for (const uci of ['g2g4', 'd8h4']) state = core.playMatchMove(tree, state, uci, 3).state;
    assert.deepEqual(state.end, { reason: 'checkmate', winner: 'black', text: 'Échec et mat, victoire des Noirs' });
    assert.deepEqual(core.judgePosition(tree), state.end);
    tree.goBack();
    assert.equal(core.judgePosition(tree), null);
    const resigned = core.resignMatch(tree, core.startMatch(60, 0, 0), 'white', 5);
    assert.deepEqual(resigned.end, { reason: 'resign', winner: 'black', text: 'Abandon' });
    assert.equal(core.playerResult({ reason: 'repetition', winner: 'draw', text: '' }, 'white'), 'draw');
  });
});

test('malformed states and colours are refused with a message, the tree untouched', () => {
  withTree(undefined, (tree) => {
    const good = core.startMatch(60, 0, 0);
    const bad = [
      null,
      {},
      { ...good, clocks: { whiteMs: 'x', blackMs: 1, syncedAt: 0 } },
      { ...good, incrementSeconds: 1.5 },
      { ...good, end: { reason: 'fin', winner: 'white' } },
      { ...good, end: { reason: 'resign', winner: 'green' } },
    ];
    for (const state of bad) {
      const answer = core.playMatchMove(tree, state, 'e2e4', 1);
      assert.match(answer.error, /^État de partie invalide : /, JSON.stringify(state));
      assert.equal(core.matchRunningSide(tree, state), null);
    }
    assert.equal(tree.current().id, 'root');
    assert.match(core.takeBackMatch(tree, good, 'purple', 1).error, /^Couleur invalide/);
  });
});
