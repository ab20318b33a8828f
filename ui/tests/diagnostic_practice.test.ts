// @vitest-environment jsdom
// What the Diagnostic hands the analysis board: a blunder to practise (its own tree, the player's
// side, nothing left of the previous game, the instruction in the chosen notation) and a recent
// game reviewed with the library entry of exactly the same text.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installRealCore } from './support/core';

type Shell = typeof import('../app/shell');
type Session = typeof import('../app/analysis/analysis_session');
type BoardState = typeof import('../app/board_screen/board_state');

async function freshShell(): Promise<{ shell: Shell; session: Session; board: BoardState }> {
  vi.resetModules();
  await installRealCore();
  const shell = await import('../app/shell');
  const session = await import('../app/analysis/analysis_session');
  const board = await import('../app/board_screen/board_state');
  shell.startShell();
  return { shell, session, board };
}

// Black to move after 1. e4 e5 2. Nf3 Nc6 3. Bc4; Black's blunder here was 3... Nd4?? (say).
const BEFORE = 'r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3';
const blunder = { gameLabel: 'contre rival (blitz)', moveNumber: 3, playedSan: 'Qh4', evalDropPawns: 4, fenBefore: BEFORE, bestUci: 'g8f6', playerColor: 'black' as const };

beforeEach(() => {
  // The review and the analyses the board asks for never answer here.
  vi.stubGlobal('fetch', () => new Promise(() => {}));
});

afterEach(async () => {
  (await import('../app/health')).stopHealthPolling();
  vi.unstubAllGlobals();
  localStorage.clear();
});

describe('practising a blunder', () => {
  it.each([
    ['fr', 'contre rival (blitz), coup 3. À toi de trouver mieux que Dh4.'],
    ['en', 'contre rival (blitz), coup 3. À toi de trouver mieux que Qh4.'],
  ] as const)('a new tree at the position before it, from the player\'s side (notation %s)', async (notation, prompt) => {
    const { shell, session, board } = await freshShell();
    shell.updateSettings({ notation });
    // A reviewed game open on the board first, with its error and a conversation about it.
    shell.openPgnForReview('1. d4 d5 2. c4 *');
    board.analysisTree().goToEnd();
    session.reviewError.value = 'Bilan impossible : erreur serveur';
    shell.coach.messages.value = [{ role: 'player', text: 'Pourquoi ?' }];
    board.shownEvaluation.value = { evalCpWhite: 350, mateWhite: null, winPercentWhite: 80 };

    shell.practisePosition(blunder);
    const tree = board.analysisTree();
    expect(tree.root().fen).toBe(BEFORE);
    expect(tree.current().id).toBe(tree.rootId);
    expect(tree.current().ply).toBe(0);
    expect(tree.root().children).toEqual([]);
    expect(shell.orientation.value).toBe('black');
    expect(shell.screen.value).toBe('analysis');
    expect(session.review.value).toBeNull();
    expect(session.reviewLoading.value).toBe(false);
    expect(session.reviewError.value).toBeNull();
    expect(shell.coach.messages.value).toEqual([]);
    expect(board.shownEvaluation.value.evalCpWhite).toBe(0);
    expect(session.practiceText.value).toBe(prompt);
  });

  it('an unusable position leaves the board as it was and says why', async () => {
    const { shell, session, board } = await freshShell();
    const before = board.analysisTree();
    expect(() => shell.practisePosition({ ...blunder, fenBefore: 'pas une position' })).toThrow(/FEN invalide|Position illégale/);
    expect(board.analysisTree()).toBe(before);
    expect(session.practiceText.value).toBeNull();
    expect(shell.screen.value).toBe('home');
  });

  it('the practice text goes with the next game opened', async () => {
    const { shell, session } = await freshShell();
    shell.practisePosition(blunder);
    shell.openPgnForReview('1. e4 *');
    expect(session.practiceText.value).toBeNull();
  });
});

describe('Game Review of a recent game', () => {
  it('uses the library entry whose text is exactly the PGN, and none otherwise', async () => {
    const pgn = '[Event "Live Chess"]\n[White "rival"]\n[Black "Zoe"]\n\n1. e4 e5 2. Nf3 *';
    const { shell } = await freshShell();
    shell.upsertGames([
      { id: 'cc_1', timestamp: 1, playedAt: '', mode: 'chesscom', whiteName: 'rival (1400)', blackName: 'Zoe (1500)', resultLabel: 'blitz', playerColor: 'black', pgn },
    ]);
    // The entry's side is the board's orientation: it tells which entry was taken.
    shell.openPgnForReview(`${pgn}\n`);
    expect(shell.orientation.value).toBe('white');
    shell.openPgnForReview(pgn);
    expect(shell.orientation.value).toBe('black');
    expect(shell.screen.value).toBe('analysis');
  });
});
