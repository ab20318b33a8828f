// The text and tone of the match clocks; the time left is the core's arithmetic.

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

export type ClockTone = 'critical' | 'running' | 'stopped';

export function clockTone(remaining: number, running: boolean): ClockTone {
  if (!running) return 'stopped';
  return remaining < CLOCK_CRITICAL_MS ? 'critical' : 'running';
}
