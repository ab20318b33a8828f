// A count-down display. While running it redraws every 100 ms and calls its time-out action once
// when it reaches zero.
import { useEffect, useRef, useState } from 'preact/hooks';
import { core } from '../../core/core';
import { CLOCK_TICK_MS, clockTone, formatClock } from './clock';

export interface MatchClockProps {
  /** Remaining milliseconds at `baseAt`. */
  baseMs: number;
  /** Wall-clock milliseconds (Date.now()) when `baseMs` was taken. */
  baseAt: number;
  running: boolean;
  onTimeout?: () => void;
}

export function MatchClock({ baseMs, baseAt, running, onTimeout }: MatchClockProps) {
  const [now, setNow] = useState(() => Date.now());
  const timeoutAction = useRef(onTimeout);
  timeoutAction.current = onTimeout;
  const firedFor = useRef<string | null>(null);

  useEffect(() => {
    setNow(Date.now());
    if (!running) return;
    const timer = setInterval(() => setNow(Date.now()), CLOCK_TICK_MS);
    return () => clearInterval(timer);
  }, [running, baseMs, baseAt]);

  const left = core().clockRemainingAt(baseMs, baseAt, running, now);
  const key = `${baseMs}@${baseAt}`;
  useEffect(() => {
    if (running && left === 0 && firedFor.current !== key) {
      firedFor.current = key;
      timeoutAction.current?.();
    }
  }, [running, left, key]);

  const tone = clockTone(left, running);
  return (
    <div class={`match-clock ${tone}`} data-clock={formatClock(left)} data-clock-tone={tone} role="timer">
      {formatClock(left)}
    </div>
  );
}
