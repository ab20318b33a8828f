// @vitest-environment jsdom
// The board screens' pieces on the real core: the board's size rule and themes, player bars
// (which side is below, captured pieces, material lead, outline), the move list with the
// notation setting, the opening line, and a board move played once before its sound.
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { installRealCore } from './support/core';
import { boardSide } from '../library/board/board_size';
import { BOARD_THEMES, boardTheme } from '../library/board/themes';
import type { GameTree } from '../core/types';
import { core } from '../core/core';
import { PlayerBar, type PlayerBarProps } from '../app/board_screen/PlayerBar';
import { materialOf, sideMaterial } from '../app/board_screen/material';
import { MoveList, moveRows } from '../app/board_screen/MoveList';
import { shownGame } from '../app/board_screen/shown_game';
import { playAnalysisMove, routeBoardMove } from '../app/board_screen/move_routing';
import { boardSideInLayout } from '../app/board_screen/use_board_side';
import { soundPlayer } from '../library/sound/sound_player';

beforeAll(async () => {
  await installRealCore();
});

function newTree(fen?: string): GameTree {
  const created = fen ? core().GameTree.create(fen) : new (core().GameTree)();
  if ('error' in created) throw new Error(String(created.error));
  return created as GameTree;
}

describe('board geometry and themes', () => {
  it('sizes the board from the window', () => {
    const cases: Array<[number, number, number]> = [
      [1400, 880, 584], // height − 290 = 590, down to a multiple of 8
      [2560, 1440, 720], // never above 720
      [700, 1200, 592], // 700 × 0.92 − 48 = 596
      [320, 480, 280], // never below 280
    ];
    for (const [w, h, side] of cases) expect(boardSide(w, h), `${w}×${h}`).toBe(side);
    // From 1024 px the side panel takes its 420 px: the board keeps inside its column.
    expect(boardSideInLayout(1024, 900, true)).toBe(488); // (1024 − 48 − 420 − 24 − 38) down to 8
    expect(boardSideInLayout(1400, 880, true)).toBe(584);
  });

  it('falls back to the emerald board for an unknown theme', () => {
    expect(BOARD_THEMES.map((t) => t.id)).toEqual(['emerald', 'classic_wood', 'slate', 'obsidian', 'ocean', 'violet', 'rose']);
    expect(boardTheme('nope')).toBe(BOARD_THEMES[0]);
    expect(boardTheme('ocean').dark).toBe('#4a7fa5');
  });
});

describe('player bars', () => {
  let host: HTMLElement;
  beforeEach(() => {
    host = document.createElement('div');
    document.body.append(host);
  });
  afterEach(() => {
    render(null, host);
    host.remove();
  });

  const bar = (over: Partial<PlayerBarProps>): PlayerBarProps => ({
    side: 'white', name: 'Blancs', avatar: { kind: 'knight', color: '#f59e0b' }, toMove: false, material: { captured: [], lead: 0 }, width: 400, ...over,
  });

  it('show what each side took and its lead, from the shown position', () => {
    const tree = newTree();
    for (const uci of ['e2e4', 'd7d5', 'e4d5']) tree.playUci(uci);
    const balance = materialOf(tree.current().fen);
    expect(sideMaterial(balance, 'white')).toEqual({ captured: ['\u265F\uFE0E'], lead: 1 });
    expect(sideMaterial(balance, 'black')).toEqual({ captured: [], lead: 0 });
    // Queen first, then rook, bishop, knight, pawn; the leader only shows "+n".
    const mixed = materialOf('4k3/8/8/8/8/8/8/4K3 w - - 0 1');
    expect(sideMaterial(mixed, 'black').captured.join('')).toBe('\u265B\uFE0E\u265C\uFE0E\u265C\uFE0E\u265D\uFE0E\u265D\uFE0E\u265E\uFE0E\u265E\uFE0E' + '\u265F\uFE0E'.repeat(8));
    expect(sideMaterial(mixed, 'black').lead).toBe(0);
    tree.delete();

    act(() => render(<PlayerBar {...bar({ material: sideMaterial(balance, 'white'), toMove: true, badge: '87%', speech: 'Je réfléchis...' })} />, host));
    expect(host.querySelector('.player-material')!.textContent).toBe('\u265F\uFE0E+1');
    expect(host.querySelector('.player-bar')!.classList.contains('to-move')).toBe(true);
    expect(host.querySelector('.player-badge')!.textContent).toBe('87%');
    expect(host.querySelector('.player-speech')!.textContent).toBe('« Je réfléchis... »');
  });

  it('open the profile only when one is given', () => {
    const open = vi.fn();
    act(() => render(<PlayerBar {...bar({ name: 'Léa', onOpenProfile: open })} />, host));
    const button = host.querySelector<HTMLButtonElement>('button.player-avatar-button')!;
    expect(button.title).toBe('Voir le profil de Léa');
    button.click();
    expect(open).toHaveBeenCalledTimes(1);
    act(() => render(<PlayerBar {...bar({ avatar: { kind: 'robot' } })} />, host));
    expect(host.querySelector('button')).toBeNull();
    expect(host.querySelector('.player-avatar.robot svg')).not.toBeNull();
  });
});

describe('move list and opening line', () => {
  let host: HTMLElement;
  beforeEach(() => {
    host = document.createElement('div');
    document.body.append(host);
  });
  afterEach(() => {
    render(null, host);
    host.remove();
  });

  it('numbers moves two per row in the chosen notation', () => {
    const tree = newTree();
    for (const uci of ['g1f3', 'd7d5', 'e2e4', 'd5e4', 'f3e5']) tree.playUci(uci);
    const game = shownGame(tree);
    act(() => render(<MoveList sans={game.sans} notation="fr" emptyText="Joue ton premier coup !" />, host));
    const rows = Array.from(host.querySelectorAll('.move-row'), (row) => row.textContent);
    expect(rows).toEqual(['1.Cf3d5', '2.e4dxe4', '3.Ce5']);
    expect(host.querySelector('.move-san.current')!.textContent).toBe('Ce5');
    act(() => render(<MoveList sans={game.sans} notation="en" emptyText="" />, host));
    expect(host.querySelector('.move-row')!.textContent).toBe('1.Nf3d5');
    act(() => render(<MoveList sans={[]} notation="fr" emptyText="Joue ton premier coup !" />, host));
    expect(host.textContent).toBe('Joue ton premier coup !');
    expect(moveRows(['e5', 'Nf3'], 'black')).toEqual([
      { number: 1, white: null, black: 'e5' },
      { number: 2, white: 'Nf3', black: null },
    ]);
    tree.delete();
  });

  it('names the opening, else "Position de départ"; a set-up position starts with its own side', () => {
    const tree = newTree();
    expect(shownGame(tree).openingLabel).toBe('Position de départ');
    for (const uci of ['e2e4', 'e7e5', 'g1f3', 'b8c6', 'f1c4', 'f8c5']) tree.playUci(uci);
    const game = shownGame(tree);
    expect(game.openingLabel).not.toBe('Position de départ');
    expect(game.lastMove).toEqual(['f8', 'c5']);
    expect(shownGame(newTree('4k3/8/8/8/8/8/8/4K3 b - - 0 1')).firstMover).toBe('black');
    tree.delete();
  });
});

describe('a move from the board', () => {
  it('is played once by the screen handler, the sound after the state is updated', () => {
    const tree = newTree();
    const events: string[] = [];
    const move = vi.spyOn(soundPlayer, 'playMove').mockImplementation(() => events.push('sound'));
    const analysis = (uci: string) => playAnalysisMove(tree, uci, (node) => events.push(`state ${node.uci}`));
    const bot = vi.fn();
    routeBoardMove('analysis', 'e2e4', { analysis, bot_match: bot });
    expect(events).toEqual(['state e2e4', 'sound']);
    expect(tree.getPathToCurrent().filter((node) => node.san)).toHaveLength(1);
    expect(bot).not.toHaveBeenCalled();
    // An illegal move changes nothing and makes no sound.
    routeBoardMove('analysis', 'e2e5', { analysis });
    expect(events).toHaveLength(2);
    move.mockRestore();
    tree.delete();
  });

  it('never loses the move when the sound fails', () => {
    const tree = newTree();
    const failing = vi.spyOn(soundPlayer, 'ensureContext').mockImplementation(() => {
      throw new Error('no audio device');
    });
    expect(() => playAnalysisMove(tree, 'e2e4', () => undefined)).not.toThrow();
    expect(tree.current().uci).toBe('e2e4');
    failing.mockRestore();
    tree.delete();
  });
});
