// @vitest-environment jsdom
// The review panel's logic on the real core's trees: the reviewed move matching the board, the
// next error with wrap-around, the graph's points and clicks, the move tree's numbering with
// variations and a Black-to-move root, the free text; opening games for review (a stale answer
// dropped, the accuracies written back, an unreadable text, a Latin-1 file).
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { signal } from '@preact/signals';
import { installRealCore } from './support/core';
import type { PawnforgeCore } from '../core/types';
import type { GameTree } from '../core/types';
import type { GameReview, MoveClassification, ReviewedMove } from '../core/types';
import type { SavedGame } from '../core/types';
import {
  freeText, graphCursorX, graphPoints, matchedMove, moveTreeLines, nextErrorPly, NO_MOVE_TEXT, plyAtFraction, type MoveTreeLine,
} from '../analysis/review_model';

let core: PawnforgeCore;
beforeAll(async () => {
  core = await installRealCore();
});

function treeOf(sans: string[], fen?: string): GameTree {
  const created = fen ? core.GameTree.create(fen) : new core.GameTree();
  if ('error' in created) throw new Error(String(created.error));
  const tree = created as GameTree;
  for (const san of sans) tree.playUci(sanToUci(tree, san));
  return tree;
}

function sanToUci(tree: GameTree, san: string): string {
  const uci = core.sanToUci(tree.current().fen, san);
  if (typeof uci !== 'string') throw new Error(`no move ${san} in ${tree.current().fen}`);
  return uci;
}

/** A review of `sans` whose verdicts are given per ply (the rest "best"). */
function reviewOf(sans: string[], verdicts: Record<number, MoveClassification> = {}, winPercents: number[] = []): GameReview {
  const tree = treeOf([]);
  const plies: ReviewedMove[] = sans.map((san, index) => {
    const fenBefore = tree.current().fen;
    const uci = sanToUci(tree, san);
    tree.playUci(uci);
    return {
      ply: index + 1, mover: index % 2 === 0 ? 'white' : 'black', san, uci, fenBefore, fenAfter: tree.current().fen,
      evalCpWhite: 0, mateWhite: null, winPercentWhite: winPercents[index] ?? 50, accuracy: 90,
      classification: verdicts[index + 1] ?? 'best', bestSan: san, bestUci: uci, playedText: san, bestText: san, commentFr: '',
    };
  });
  tree.delete();
  const side = { accuracy: 90, best: 0, good: 0, inaccuracy: 0, mistake: 0, blunder: 0 };
  return { headers: { white: 'Alice', black: 'Bob' }, opening: null, whiteSummary: side, blackSummary: side, plies };
}

const GAME = ['e4', 'e5', 'Nf3', 'Nc6', 'Bc4', 'Nd4', 'Nxe5'];

describe('the reviewed move and the next error', () => {
  it('matches the entry at ply − 1 only when the board shows the position after it', () => {
    const review = reviewOf(GAME);
    const tree = treeOf(GAME.slice(0, 3));
    expect(matchedMove(review, 3, tree.current().fen)?.san).toBe('Nf3');
    expect(matchedMove(review, 0, core.startingFen)).toBeNull();
    expect(matchedMove(review, 3, review.plies[1].fenAfter)).toBeNull(); // a variation at the same ply
    expect(matchedMove(null, 3, tree.current().fen)).toBeNull();
    tree.delete();
  });

  it('takes the next error after the current ply, wrapping round to the first', () => {
    const review = reviewOf(GAME, { 2: 'inaccuracy', 4: 'good', 6: 'blunder', 7: 'missed_win' });
    const cases: Array<[number, number]> = [[0, 2], [2, 6], [5, 6], [6, 7], [7, 2]];
    for (const [from, to] of cases) expect(nextErrorPly(review, from), `from ${from}`).toBe(to);
    expect(nextErrorPly(reviewOf(GAME), 3)).toBeNull();
    expect(nextErrorPly(null, 0)).toBeNull();
  });
});

describe('the evaluation graph', () => {
  it('starts at mid-height, clamps to 4–96 %, spreads the plies and marks blunders only', () => {
    const review = reviewOf(GAME.slice(0, 4), { 2: 'blunder', 3: 'missed_win' }, [100, 0, 50, 75]);
    const points = graphPoints(review.plies);
    expect(points.map((p) => [p.x, Number(p.y.toFixed(2)), p.blunder])).toEqual([
      [0, 42, false], [100, 3.36, false], [200, 80.64, true], [300, 42, false], [400, 21, false],
    ]);
  });

  it('maps the cursor and clicks to plies, edges included', () => {
    expect(graphCursorX(3, 4)).toBe(300);
    expect(graphCursorX(9, 4)).toBe(400); // past the reviewed plies
    expect(graphCursorX(0, 0)).toBe(0);
    const clicks: Array<[number, number]> = [[0, 0], [1, 140], [0.5, 70], [-0.3, 0], [1.7, 140], [Number.NaN, 0], [0.004, 1]];
    for (const [fraction, ply] of clicks) expect(plyAtFraction(fraction, 140), String(fraction)).toBe(ply);
  });
});

function flatten(line: MoveTreeLine, depth = 0): string[] {
  return line.items.flatMap(({ move, variations }) => [
    `${'  '.repeat(depth)}${move.number ? `${move.number} ` : ''}${move.san}${move.dot ? ` •${move.dot}` : ''}`,
    ...variations.flatMap((variation) => flatten(variation, depth + 1)),
  ]);
}

describe('the move tree', () => {
  it('numbers the main line, indents variations and forces the number after them', () => {
    const tree = treeOf(['e4', 'e5', 'Nf3']);
    tree.goBack();
    tree.playUci(sanToUci(tree, 'Bc4'));
    tree.playUci(sanToUci(tree, 'Nf6'));
    tree.goToStart();
    tree.goForward();
    tree.goForward();
    tree.goForward(); // back on Nf3, the main line
    tree.playUci(sanToUci(tree, 'Nc6'));
    const review = reviewOf(['e4', 'e5', 'Nf3', 'Nc6'], { 2: 'mistake', 3: 'good' });
    expect(flatten(moveTreeLines(tree, review))).toEqual([
      '1. e4', 'e5 •mistake', '2. Nf3', '  Bc4', '  Nf6', '2... Nc6',
    ]);
    tree.delete();
  });

  it('counts plies from a Black-to-move root', () => {
    const tree = treeOf([], 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1');
    tree.playUci('e7e5');
    tree.playUci('g1f3');
    expect(flatten(moveTreeLines(tree, null))).toEqual(['1. e5', 'Nf3']);
    tree.delete();
  });
});

describe('the free text', () => {
  it('prefers the practice text at the root, then the last move in words with the shown evaluation', () => {
    const tree = treeOf(['e4']);
    const shown = { evalCpWhite: 30, mateWhite: null, winPercentWhite: 52 };
    const node = tree.current();
    expect(freeText({ practiceText: 'Trouve le gain.', ply: 0, node: tree.root(), parentFen: null, shown })).toBe('Trouve le gain.');
    expect(freeText({ practiceText: 'Trouve le gain.', ply: 1, node, parentFen: core.startingFen, shown })).toBe(
      `${core.describeMove(core.startingFen, 'e2e4')}. Évaluation : ${core.evalWords(30, null)}.`,
    );
    expect(freeText({ practiceText: null, ply: 0, node: tree.root(), parentFen: null, shown })).toBe(NO_MOVE_TEXT);
    tree.delete();
  });
});

describe('opening a game for review', () => {
  afterEach(() => {
    vi.doUnmock('../analysis/game_review');
    vi.resetModules();
  });

  async function session(answers: Array<{ resolve: (review: GameReview) => void; reject: (error: Error) => void; pgn: string }>) {
    vi.resetModules();
    await installRealCore();
    vi.doMock('../analysis/game_review', () => ({
      requestGameReview: (_server: string, pgn: string) =>
        new Promise<GameReview>((resolve, reject) => answers.push({ resolve, reject, pgn })),
    }));
    const analysis = await import('../app/analysis/analysis_session');
    const board = await import('../app/board_screen/board_state');
    const updates: Array<[string, Partial<SavedGame>]> = [];
    const saved: SavedGame[] = [];
    const screen = signal<'home' | 'analysis'>('home');
    analysis.connectAnalysis({
      serverUrl: () => 'http://127.0.0.1:1',
      orientation: signal('white'),
      screen: screen as never,
      games: () => saved,
      saveGames: (records) => saved.push(...records),
      updateGame: (id, patch) => updates.push([id, patch]),
      now: () => 1_700_000_000_000,
    });
    return { analysis, board, updates, saved, screen };
  }

  it('drops the answer for a game no longer on the board and writes the accuracies of the shown one', async () => {
    const answers: Parameters<typeof session>[0] = [];
    const { analysis, board, updates, screen } = await session(answers);
    const first = { id: 'bot_1', pgn: '1. e4 e5 *', playerColor: 'black' } as SavedGame;
    analysis.openForReview(first.pgn, first);
    expect(screen.value).toBe('analysis');
    expect(analysis.reviewLoading.value).toBe(true);
    const second = { id: 'bot_2', pgn: '1. d4 d5 2. c4 *', openingName: 'Gambit dame' } as SavedGame;
    analysis.openForReview(second.pgn, second);
    answers[0].resolve(reviewOf(['e4', 'e5']));
    await Promise.resolve();
    expect(analysis.review.value).toBeNull();
    expect(updates).toEqual([]);
    const answer = { ...reviewOf(['d4', 'd5', 'c4']), opening: { eco: 'D06', name: 'Autre nom' } };
    answers[1].resolve(answer);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(analysis.review.value).toBe(answer);
    expect(updates).toEqual([['bot_2', { accuracy: { white: 90, black: 90 }, openingName: 'Gambit dame' }]]);
    expect(board.analysisTree().current().ply).toBe(1); // stepped to the first move
    expect(analysis.reviewLoading.value).toBe(false);
  });

  it('shows the unreadable text without asking for a review, and the failure of a review', async () => {
    const answers: Parameters<typeof session>[0] = [];
    const { analysis } = await session(answers);
    analysis.openForReview('1. e5 *');
    expect(analysis.reviewError.value).toBe('Fichier illisible : aucun coup valide trouvé.');
    expect(answers).toHaveLength(0);
    analysis.openForReview('1. e4 *');
    answers[0].reject(new Error(''));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(analysis.reviewError.value).toBe('Bilan impossible : erreur serveur');
    expect(analysis.reviewLoading.value).toBe(false);
  });

  it('reads a Latin-1 file, files it once in the library and reviews its first game', async () => {
    const answers: Parameters<typeof session>[0] = [];
    const { analysis, saved } = await session(answers);
    const text = '[White "Gaël Müller"]\n[Black "Zoé"]\n\n1. e4 e5 *\n\n[White "Autre"]\n\n1. d4 *\n';
    const latin1 = Uint8Array.from([...text].map((c) => c.charCodeAt(0)));
    await analysis.openPgnFile(new Blob([latin1]));
    expect(saved).toHaveLength(1);
    expect(saved[0]).toMatchObject({ id: 'import_1700000000000', mode: 'imported', whiteName: 'Gaël Müller', blackName: 'Zoé', resultLabel: 'Importée', pgn: text });
    expect(answers[0].pgn).toBe(text);
    await analysis.openPgnFile(new Blob([latin1]));
    expect(saved).toHaveLength(1); // the same text finds its entry
    await analysis.openPgnFile(new Blob(['no moves here']));
    expect(saved).toHaveLength(1);
    expect(analysis.reviewError.value).toBe('Fichier illisible : aucun coup valide trouvé.');
  });
});
