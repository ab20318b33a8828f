// @vitest-environment jsdom
// The evaluation bar: White's share, the label and where it sits for either orientation.
import { describe, expect, it } from 'vitest';
import { render } from 'preact';
import { EvalBar } from '../analysis/EvalBar';
import { evalBarModel } from '../analysis/eval_bar_model';
import type { Color, Evaluation } from '../core/types';

const evaluation = (evalCpWhite: number, mateWhite: number | null, winPercentWhite: number): Evaluation => ({
  evalCpWhite, mateWhite, winPercentWhite,
});

describe('evalBarModel', () => {
  it('shares and labels', () => {
    const cases: Array<[Evaluation, number, string]> = [
      [evaluation(1500, null, 99.6), 97, '+15.0'],
      [evaluation(-1500, null, 0.4), 3, '-15.0'],
      [evaluation(30, null, 55.5), 55.5, '+0.3'],
      [evaluation(0, null, 50), 50, '+0.0'],
      [evaluation(-150, null, 36.6), 36.6, '-1.5'],
      [evaluation(-9980, -2, 0.4), 0, 'M2'],
      [evaluation(9970, 3, 99.6), 100, 'M3'],
      [evaluation(10000, 0, 100), 100, '#'],
      [evaluation(-10000, 0, 0), 0, '#'],
    ];
    for (const [e, share, label] of cases) {
      const bar = evalBarModel(e, 'white');
      expect([bar.whiteShare, bar.label], JSON.stringify(e)).toEqual([share, label]);
      expect(bar.title).toBe(`Évaluation Stockfish : ${label}`);
    }
  });

  it('puts the label at the leading side, on that side\'s colour, for either orientation', () => {
    const cases: Array<[number, Color, boolean, boolean]> = [
      // cp, orientation, label at bottom, label on White's light part
      [40, 'white', true, true],
      [0, 'white', true, true],
      [-40, 'white', false, false],
      [40, 'black', false, true],
      [-40, 'black', true, false],
    ];
    for (const [cp, orientation, atBottom, onWhite] of cases) {
      const bar = evalBarModel(evaluation(cp, null, 50), orientation);
      expect([bar.labelAtBottom, bar.labelOnWhite], `${cp} ${orientation}`).toEqual([atBottom, onWhite]);
    }
  });
});

describe('EvalBar', () => {
  it('draws White\'s part from the side the board shows at the bottom', () => {
    const host = document.createElement('div');
    render(<EvalBar {...evaluation(-9980, -2, 0.4)} orientation="black" />, host);
    const bar = host.querySelector('.eval-bar')!;
    expect(bar.getAttribute('title')).toBe('Évaluation Stockfish : M2');
    expect(bar.classList.contains('white-top')).toBe(true);
    expect((host.querySelector('.eval-bar-white') as HTMLElement).style.height).toBe('0%');
    const label = host.querySelector('.eval-bar-label')!;
    expect(label.textContent).toBe('M2');
    expect(label.className).toContain('at-bottom');

    render(<EvalBar {...evaluation(35, null, 58.2)} orientation="white" />, host);
    expect(bar.classList.contains('white-bottom')).toBe(true);
    expect((host.querySelector('.eval-bar-white') as HTMLElement).style.height).toBe('58.2%');
  });
});
