// @vitest-environment jsdom
// Clock text at its boundaries, and the running display: counting, turning red under 20 s,
// calling its time-out action once at zero.
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { clockTone, formatClock } from '../app/board_screen/clock';
import { MatchClock } from '../app/board_screen/MatchClock';
import type { PawnforgeCore } from '../core/types';
import { installRealCore } from './support/core';

let core: PawnforgeCore;
beforeAll(async () => {
  core = await installRealCore();
});
const remainingMs = (baseMs: number, baseAt: number, running: boolean, now: number) => core.clockRemainingAt(baseMs, baseAt, running, now);

describe('formatClock', () => {
  it('shows tenths under 20 seconds and minutes:seconds otherwise', () => {
    const cases: Array<[number, string]> = [
      [19950, '0:19.9'],
      [19999, '0:19.9'],
      [20000, '00:20'],
      [7400, '0:07.4'],
      [99, '0:00.0'],
      [0, '0:00.0'],
      [-1500, '0:00.0'],
      [Number.NaN, '0:00.0'],
      [45000, '00:45'],
      [59999, '00:59'],
      [60000, '01:00'],
      [300000, '05:00'],
      [723000, '12:03'],
      [65 * 60000, '65:00'],
    ];
    for (const [ms, text] of cases) expect(formatClock(ms), String(ms)).toBe(text);
  });

  it('counts down only while running, never below zero, and colours by state', () => {
    expect(remainingMs(60000, 1000, true, 11000)).toBe(50000);
    expect(remainingMs(60000, 1000, false, 11000)).toBe(60000);
    expect(remainingMs(5000, 1000, true, 99000)).toBe(0);
    expect([clockTone(19999, true), clockTone(20000, true), clockTone(5000, false)]).toEqual(['critical', 'running', 'stopped']);
  });
});

describe('MatchClock', () => {
  let host: HTMLElement;
  beforeEach(() => {
    vi.useFakeTimers({ now: 1_000_000 });
    host = document.createElement('div');
    document.body.append(host);
  });
  afterEach(() => {
    render(null, host);
    host.remove();
    vi.useRealTimers();
  });

  const shown = () => host.querySelector('.match-clock')!;

  it('counts down, turns red under 20 s and times out once', () => {
    const onTimeout = vi.fn();
    act(() => render(<MatchClock baseMs={20500} baseAt={Date.now()} running onTimeout={onTimeout} />, host));
    expect([shown().textContent, shown().getAttribute('data-clock-tone')]).toEqual(['00:20', 'running']);
    act(() => {
      vi.advanceTimersByTime(600);
    });
    expect([shown().textContent, shown().getAttribute('data-clock-tone')]).toEqual(['0:19.9', 'critical']);
    act(() => {
      vi.advanceTimersByTime(25000);
    });
    expect(shown().textContent).toBe('0:00.0');
    expect(onTimeout).toHaveBeenCalledTimes(1);
  });

  it('stands still when stopped and never times out', () => {
    const onTimeout = vi.fn();
    act(() => render(<MatchClock baseMs={0} baseAt={Date.now()} running={false} onTimeout={onTimeout} />, host));
    act(() => {
      vi.advanceTimersByTime(1000);
    });
    expect([shown().textContent, shown().getAttribute('data-clock-tone')]).toEqual(['0:00.0', 'stopped']);
    expect(onTimeout).not.toHaveBeenCalled();
  });
});
