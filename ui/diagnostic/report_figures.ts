// What the Diagnostic screen derives from its records for display: the scan sizes offered, the
// colour of a phase's accuracy bar, the text of a failure.
import type { PhaseFigures } from '../core/types';

/** The scan sizes offered, with the wait each one promises; 25 is the server's default. */
export const SCAN_SIZES = [
  { games: 10, label: '10 dernières parties (~3s)' },
  { games: 25, label: '25 dernières parties (~7s)' },
  { games: 50, label: '50 dernières parties (~15s)' },
] as const;
export const DEFAULT_SCAN_SIZE = 25;

/** The recent games listed under the profile. */
export const RECENT_GAMES_SHOWN = 12;

export type Tone = 'good' | 'fair' | 'poor';

/** Lowest accuracy of each colour, best first. */
const TONES: readonly [number, Tone][] = [
  [80, 'good'],
  [68, 'fair'],
];

export function accuracyTone(accuracy: number): Tone {
  return TONES.find(([lowest]) => accuracy >= lowest)?.[1] ?? 'poor';
}

export const PHASES: readonly { key: keyof PhaseFigures; label: string }[] = [
  { key: 'opening', label: 'Ouverture (coups 1–10)' },
  { key: 'middlegame', label: 'Milieu de jeu (coups 11–26)' },
  { key: 'endgame', label: 'Finales (coup 27+)' },
];

/**
 * A failure's own text, else `fallback`. A request that never reached the server fails with the
 * browser's English text (a TypeError): the French fallback is shown instead.
 */
export function failureText(error: unknown, fallback: string): string {
  if (error instanceof Error && !(error instanceof TypeError) && error.message !== '') return error.message;
  return fallback;
}

const FRENCH_FIGURE = new Intl.NumberFormat('fr-FR', { maximumFractionDigits: 1 });

/** A percentage or a number of pawns as a French reader writes it: 55,6. */
export function figure(value: number): string {
  return FRENCH_FIGURE.format(value);
}

/** A width in percent for a bar, kept inside the track. */
export function barWidth(percent: number): string {
  return `${Math.min(100, Math.max(0, percent))}%`;
}
