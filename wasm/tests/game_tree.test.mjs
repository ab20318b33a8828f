// The GameTree class through the real module: one owner, deleted after each test.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadCore, withTree as withCoreTree } from '../load_core.mjs';

const core = await loadCore();

const withTree = (fen, body) => withCoreTree(core, fen, body);

test('a new tree holds the root only', () => {
  withTree(undefined, (tree) => {
    assert.deepEqual(tree.root(), {
      id: 'root', parentId: null, ply: 0, san: null, uci: null, fen: core.startingFen,
      isCapture: false, isCheck: false, isCastle: false, children: [],
    });
    assert.equal(tree.rootId, 'root');
    assert.equal(tree.currentId, 'root');
    assert.equal(tree.nextSeq, 1);
    assert.equal(tree.toPgn(), '*');
  });
});

test('moves are entered, reused and navigated', () => {
  withTree(undefined, (tree) => {
    const e4 = tree.playUci('e2e4');
    assert.equal(e4.id, 'n1');
    assert.equal(e4.san, 'e4');
    tree.goBack();
    assert.equal(tree.playUci('e2e4').id, 'n1');
    tree.goToStart();
    assert.equal(tree.playSan('d4').id, 'n2');
    tree.goToStart();
    assert.equal(tree.goForward().id, 'n1');
    tree.goToStart();
    assert.equal(tree.goForward(1).id, 'n2');
    assert.equal(tree.goForward(5).id, 'n2');
    assert.equal(tree.playSan('Qxd7'), null);
    assert.equal(tree.playUci('zz'), null);
    assert.equal(tree.currentId, 'n2');
    assert.deepEqual(tree.getMainlineNodes().map((n) => n.uci), ['e2e4']);
    assert.deepEqual(Object.keys(tree.nodes).sort(), ['n1', 'n2', 'root']);
    assert.equal(tree.getNode('n9'), null);
    assert.equal(tree.selectNode('n9'), false);
    assert.equal(tree.selectNode('n1'), true);
    assert.deepEqual(tree.getPathToCurrent().map((n) => n.id), ['n1']);
    assert.equal(tree.getStatus().turn, 'black');
    assert.ok(tree.getLegalDests().e7.includes('e5'));
  });
});

test('the continuation of a node can be dropped, and ids keep counting', () => {
  withTree(undefined, (tree) => {
    tree.playSan('e4');
    tree.playSan('e5');
    tree.goToStart();
    assert.equal(tree.setChildren('root', []), true);
    assert.equal(tree.setChildren('root', ['nope']), false);
    assert.equal(tree.playSan('c4').id, 'n3');
  });
});

test('toPgn writes variations', () => {
  withTree(undefined, (tree) => {
    for (const san of ['e4', 'e5', 'Nf3']) tree.playSan(san);
    tree.selectNode('n1');
    tree.playSan('c5');
    tree.playSan('Nf3');
    assert.equal(tree.toPgn(), '1. e4 e5 (1... c5 2. Nf3) 2. Nf3 *');
  });
});

test('the tree names the opening of the path to the cursor', () => {
  withTree(undefined, (tree) => {
    assert.equal(tree.identifyOpening(), null);
    for (const san of ['d4', 'd5', 'Bf4']) tree.playSan(san);
    assert.deepEqual(tree.identifyOpening(), { eco: 'D02', name: 'Système de Londres' });
    tree.goBack();
    assert.deepEqual(tree.identifyOpening(), { eco: 'D00', name: 'Jeu Fermé (1.d4 d5)' });
  });
  withTree('rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN1 w Qkq - 0 1', (tree) => {
    tree.playSan('e4');
    assert.equal(tree.identifyOpening(), null);
  });
});

test('PGN main lines load into the tree', () => {
  withTree(undefined, (tree) => {
    assert.equal(tree.loadPgnMoves('1. e4 e5 2. Nf3 Nc6 3. Ke3 Nf6 *'), 4);
    assert.equal(tree.current().san, 'Nc6');
  });
  withTree(undefined, (tree) => {
    const fen = '4k3/8/8/8/8/8/8/4K2R w K - 0 1';
    assert.equal(tree.loadPgnMoves(`[FEN "${fen}"]\n\n1. O-O *`), 1);
    assert.equal(tree.root().fen, fen);
    assert.equal(tree.current().uci, 'e1h1');
    assert.match(tree.toPgn(), /^\[SetUp "1"\]\n\[FEN "4k3\/8\/8\/8\/8\/8\/8\/4K2R w K - 0 1"\]/);
  });
  withTree(undefined, (tree) => {
    const illegal = '8/8/8/8/8/8/8/8 w - - 0 1';
    assert.deepEqual(tree.loadPgnMoves(`[FEN "${illegal}"]\n\n1. e4 *`), { error: `Position illégale : ${illegal}` });
    assert.equal(tree.root().fen, core.startingFen);
  });
});

test('a tree on a bad FEN is an error value, not an object to delete', () => {
  assert.deepEqual(core.GameTree.create('hello'), { error: 'FEN invalide : hello' });
  withTree('4k3/8/8/8/8/8/8/4K2R w K - 0 1', (tree) => {
    assert.equal(tree.playSan('O-O').isCastle, true);
  });
});
