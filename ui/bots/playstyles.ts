// The playstyles as the core defines them, for the style lists of the screens.
import { core } from '../core/core';
import type { Playstyle } from '../core/types';

let catalogue: readonly Playstyle[] | null = null;

/** The seven styles in their display order. */
export function playstyles(): readonly Playstyle[] {
  catalogue ??= Object.freeze(core().playstyleCatalogue());
  return catalogue;
}

/** The style of an id; an unknown id (an old backup, a hand-edited setting) is the balanced one. */
export function playstyleOf(id: string): Playstyle {
  const styles = playstyles();
  return styles.find((style) => style.id === id) ?? styles[0];
}
