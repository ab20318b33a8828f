// The clock arithmetic of a bot match. Remaining times are kept with the wall-clock moment they
// were last set (`syncedAt`), which is what the clock display counts down from; the time a move
// took is measured on the monotonic clock.
import type { Color } from '../core/types';

export interface ClockState {
  /** Remaining milliseconds, or null for both sides when the match has no clock. */
  whiteMs: number | null;
  blackMs: number | null;
  /** Wall-clock milliseconds when the remaining times were last set. */
  syncedAt: number;
}

export function initialClocks(initialSeconds: number, wallNow: number): ClockState {
  const ms = initialSeconds > 0 ? initialSeconds * 1000 : null;
  return { whiteMs: ms, blackMs: ms, syncedAt: wallNow };
}

export function hasClock(clocks: ClockState): boolean {
  return clocks.whiteMs !== null && clocks.blackMs !== null;
}

export function baseOf(clocks: ClockState, side: Color): number | null {
  return side === 'white' ? clocks.whiteMs : clocks.blackMs;
}

/** What the side whose clock runs has left now (its base less the time since `syncedAt`). */
export function remainingNow(clocks: ClockState, side: Color, running: boolean, wallNow: number): number | null {
  const base = baseOf(clocks, side);
  if (base === null) return null;
  return Math.max(0, running ? base - Math.max(0, wallNow - clocks.syncedAt) : base);
}

/** The running side's flag has fallen: its time is used up. */
export function flagFallen(clocks: ClockState, runningSide: Color | null, wallNow: number): boolean {
  if (runningSide === null) return false;
  const left = remainingNow(clocks, runningSide, true, wallNow);
  return left !== null && left <= 0;
}

/**
 * The clocks after `mover` moved: its remaining time less the time the move took (`elapsedMs`, 0
 * for the first move of the match) plus the increment, never below zero. The caller checks the
 * flag before, so the increment never revives a side whose time had run out.
 */
export function clocksAfterMove(clocks: ClockState, mover: Color, elapsedMs: number, incrementSeconds: number, wallNow: number): ClockState {
  if (!hasClock(clocks)) return { ...clocks, syncedAt: wallNow };
  const before = baseOf(clocks, mover) as number;
  const after = Math.max(0, before - Math.max(0, elapsedMs) + incrementSeconds * 1000);
  return mover === 'white' ? { ...clocks, whiteMs: after, syncedAt: wallNow } : { ...clocks, blackMs: after, syncedAt: wallNow };
}

/** The clocks stopped at `wallNow`: the running side's base becomes what it has left. */
export function stoppedClocks(clocks: ClockState, runningSide: Color | null, wallNow: number): ClockState {
  if (!hasClock(clocks) || runningSide === null) return clocks;
  const left = remainingNow(clocks, runningSide, true, wallNow) as number;
  return runningSide === 'white' ? { ...clocks, whiteMs: left, syncedAt: wallNow } : { ...clocks, blackMs: left, syncedAt: wallNow };
}
