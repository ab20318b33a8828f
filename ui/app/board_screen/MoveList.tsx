// The moves from the start to the current node, two per row after the move number, with the
// notation setting; the panel's empty text when there is no move.
import { core } from '../../core/core';
import { useKeepCurrentInView } from './keep_in_view';
import type { Color } from '../../core/types';

export type Notation = 'fr' | 'en';

export interface MoveListProps {
  sans: string[];
  notation: Notation;
  emptyText: string;
  /** Side that made the first move (Black from a set-up position with Black to move). */
  firstMover?: Color;
}

export interface MoveRow {
  number: number;
  white: string | null;
  black: string | null;
}

export function shownSan(san: string, notation: Notation): string {
  return notation === 'fr' ? core().toFrenchNotation(san) : san;
}

export function moveRows(sans: string[], firstMover: Color = 'white'): MoveRow[] {
  const cells: (string | null)[] = firstMover === 'black' ? [null, ...sans] : [...sans];
  const rows: MoveRow[] = [];
  for (let i = 0; i < cells.length; i += 2) rows.push({ number: i / 2 + 1, white: cells[i], black: cells[i + 1] ?? null });
  return rows;
}

export function MoveList({ sans, notation, emptyText, firstMover = 'white' }: MoveListProps) {
  const list = useKeepCurrentInView<HTMLOListElement>('.move-san.current', sans.length);
  if (sans.length === 0) return <p class="move-list-empty">{emptyText}</p>;
  const rows = moveRows(sans, firstMover);
  const last = sans.length - 1 + (firstMover === 'black' ? 1 : 0);
  return (
    <ol class="move-list" data-move-list ref={list}>
      {rows.map((row, index) => (
        <li class="move-row" key={row.number}>
          <span class="move-number">{row.number}.</span>
          <span class={`move-san ${index * 2 === last ? 'current' : ''}`}>{row.white === null ? '…' : shownSan(row.white, notation)}</span>
          <span class={`move-san ${index * 2 + 1 === last ? 'current' : ''}`}>{row.black === null ? '' : shownSan(row.black, notation)}</span>
        </li>
      ))}
    </ol>
  );
}
