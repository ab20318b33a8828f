// One side's accuracy and how many moves of each kind it played.
import { core } from '../../core/core';
import type { Color } from '../../core/types';
import type { SideSummary } from '../../core/types';

export interface SideSummaryCardProps {
  side: Color;
  name: string;
  summary: SideSummary;
}

const ROWS: Array<{ label: string; key: 'best' | 'inaccuracy' | 'mistake' | 'blunder' }> = [
  { label: 'Excellents', key: 'best' },
  { label: 'Imprécisions', key: 'inaccuracy' },
  { label: 'Erreurs', key: 'mistake' },
  { label: 'Grosses erreurs', key: 'blunder' },
];

export function SideSummaryCard({ side, name, summary }: SideSummaryCardProps) {
  return (
    <div class="summary-card" data-summary={side}>
      <div class="summary-head">
        <span class={`side-icon ${side}`} aria-hidden="true" />
        <span class="summary-name" title={name}>
          {name}
        </span>
      </div>
      <p class="summary-accuracy">
        <strong data-accuracy>{Math.round(summary.accuracy * 10) / 10}</strong>% <span class="dim">de précision</span>
      </p>
      <ul class="summary-rows">
        {ROWS.map((row) => (
          <li key={row.key}>
            <span class="verdict-dot" style={{ background: core().classificationStyle(row.key).dot }} />
            <span>{row.label}</span>
            <span class="summary-count">{summary[row.key]}</span>
          </li>
        ))}
      </ul>
    </div>
  );
}
