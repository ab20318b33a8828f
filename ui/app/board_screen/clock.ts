// Clock arithmetic and text of the match clocks.

/** Below this, a running clock shows tenths and turns red. */
export const CLOCK_CRITICAL_MS = 20000;
export const CLOCK_TICK_MS = 100;

function twoDigits(value: number): string {
  return String(value).padStart(2, '0');
}

/** "0:07.4" under 20 seconds, otherwise "{mm}:{ss}" with at least two minute digits. */
export function formatClock(remainingMs: number): string {
  const ms = Number.isFinite(remainingMs) ? Math.max(0, remainingMs) : 0;
  const totalSeconds = Math.floor(ms / 1000);
  const minutes = Math.floor(totalSeconds / 60);
  const seconds = totalSeconds % 60;
  if (minutes === 0 && seconds < 20) return `0:${twoDigits(seconds)}.${Math.floor((ms % 1000) / 100)}`;
  return `${twoDigits(minutes)}:${twoDigits(seconds)}`;
}

/** The time left: while running, the base less the time since the base was taken; never below 0. */
export function remainingMs(baseMs: number, baseAt: number, running: boolean, now: number): number {
  return Math.max(0, running ? baseMs - Math.max(0, now - baseAt) : baseMs);
}

export type ClockTone = 'critical' | 'running' | 'stopped';

export function clockTone(remaining: number, running: boolean): ClockTone {
  if (!running) return 'stopped';
  return remaining < CLOCK_CRITICAL_MS ? 'critical' : 'running';
}
