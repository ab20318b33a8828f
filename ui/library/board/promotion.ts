// The promotion choices, in the order the chooser shows them. Each glyph is the chess character
// followed by U+FE0E so it is drawn as text, never as a coloured emoji.
import type { Color } from '../../core/types';

export type PromotionPiece = 'q' | 'n' | 'r' | 'b';

export interface PromotionChoice {
  id: PromotionPiece;
  label: string;
  white: string;
  black: string;
}

export const PROMOTION_CHOICES: readonly PromotionChoice[] = [
  { id: 'q', label: 'Dame', white: '\u2655\uFE0E', black: '\u265B\uFE0E' },
  { id: 'n', label: 'Cavalier', white: '\u2658\uFE0E', black: '\u265E\uFE0E' },
  { id: 'r', label: 'Tour', white: '\u2656\uFE0E', black: '\u265C\uFE0E' },
  { id: 'b', label: 'Fou', white: '\u2657\uFE0E', black: '\u265D\uFE0E' },
];

export function promotionGlyph(choice: PromotionChoice, color: Color): string {
  return color === 'white' ? choice.white : choice.black;
}
