// Captured pieces and material lead of one side, from the core's material balance.
import type { Color, MaterialBalance, Role } from '../../core/types';
import { core } from '../../core/core';

// The same (filled) glyphs for both sides, each with U+FE0E so none is drawn as an emoji.
const CAPTURED_GLYPHS: Partial<Record<Role, string>> = {
  queen: '\u265B\uFE0E',
  rook: '\u265C\uFE0E',
  bishop: '\u265D\uFE0E',
  knight: '\u265E\uFE0E',
  pawn: '\u265F\uFE0E',
};
const ORDER: Role[] = ['queen', 'rook', 'bishop', 'knight', 'pawn'];

export interface SideMaterial {
  /** Glyphs of the pieces this side took, queen first. */
  captured: string[];
  /** Material lead in pawns; 0 when not ahead. */
  lead: number;
}

export function materialOf(fen: string): MaterialBalance | null {
  const balance = core().materialBalance(fen);
  return 'error' in balance ? null : balance;
}

export function sideMaterial(balance: MaterialBalance | null, side: Color): SideMaterial {
  if (!balance) return { captured: [], lead: 0 };
  const taken = side === 'white' ? balance.capturedByWhite : balance.capturedByBlack;
  const sorted = [...taken].sort((a, b) => ORDER.indexOf(a) - ORDER.indexOf(b));
  const lead = side === 'white' ? balance.netWhite : -balance.netWhite;
  return { captured: sorted.map((role) => CAPTURED_GLYPHS[role] ?? ''), lead: Math.max(0, lead) };
}
