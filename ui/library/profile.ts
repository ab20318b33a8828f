// The public profile and the statistics, computed by the core from the settings and the games.
import { core } from '../core/core';
import type { AppSettings, PlayerProfile, PlayerStats, SavedGame } from '../core/types';

export const AVATAR_IDS = ['knight', 'crown', 'shield', 'swords', 'flame', 'zap', 'rocket', 'star', 'ghost', 'cat'] as const;
export type AvatarId = (typeof AVATAR_IDS)[number];

/** What the avatar choices say in their tooltips. */
export const AVATAR_LABELS: Record<AvatarId, string> = {
  knight: 'Cavalier',
  crown: 'Couronne',
  shield: 'Bouclier',
  swords: 'Épées',
  flame: 'Flamme',
  zap: 'Éclair',
  rocket: 'Fusée',
  star: 'Étoile',
  ghost: 'Fantôme',
  cat: 'Chat',
};

export const AVATAR_COLORS: readonly { id: string; label: string; background: string; glyph: string }[] = [
  { id: 'amber', label: 'Ambre', background: '#f59e0b', glyph: '#09090b' },
  { id: 'emerald', label: 'Émeraude', background: '#10b981', glyph: '#09090b' },
  { id: 'sky', label: 'Ciel', background: '#0ea5e9', glyph: '#09090b' },
  { id: 'violet', label: 'Violet', background: '#8b5cf6', glyph: '#ffffff' },
  { id: 'rose', label: 'Rose', background: '#f43f5e', glyph: '#ffffff' },
  { id: 'slate', label: 'Ardoise', background: '#64748b', glyph: '#ffffff' },
];

export function avatarColor(id: string) {
  return AVATAR_COLORS.find((color) => color.id === id) ?? AVATAR_COLORS[0];
}

export function buildPublicProfile(settings: AppSettings, games: readonly SavedGame[]): PlayerProfile {
  return core().buildPublicProfile(settings, [...games]);
}

export function computeStats(games: readonly SavedGame[]): PlayerStats {
  return core().computeStats([...games]);
}

/** Whole percentage of points, or null when no game counts. */
export function successRate(stats: PlayerStats): number | null {
  return core().successRate(stats);
}

/** "Bullet 1200 · Blitz – · Rapide 1350". */
export function ratingsLine(ratings: { bullet?: number; blitz?: number; rapid?: number } | undefined): string {
  const shown = (value: number | undefined) => (typeof value === 'number' ? String(value) : '–');
  return [`Bullet ${shown(ratings?.bullet)}`, `Blitz ${shown(ratings?.blitz)}`, `Rapide ${shown(ratings?.rapid)}`].join(' · ');
}
