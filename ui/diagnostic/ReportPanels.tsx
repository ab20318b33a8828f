// The report's three side-by-side panels: accuracy by phase, openings, time management.
import { BarChart3, BookOpen, Timer } from 'lucide-preact';
import type { OpeningFigures, ScanReport } from '../core/types';
import { PHASES, accuracyTone, barWidth, figure } from './report_figures';

function PhasePanel({ accuracy, blunders }: { accuracy: ScanReport['phaseAccuracy']; blunders: ScanReport['phaseBlunders'] }) {
  return (
    <div class="dc-panel" data-panel="phases">
      <h3>
        <BarChart3 size={16} />
        Précision par Phase de Jeu
      </h3>
      {PHASES.map(({ key, label }) => (
        <div class="dc-phase" key={key} data-phase={key}>
          <div class="dc-phase-text">
            <span>{label}</span>
            <span>
              <strong>{figure(accuracy[key])}% </strong>
              <span class="dim">({blunders[key]} gaffes)</span>
            </span>
          </div>
          <div class="dc-bar">
            <div class={`dc-bar-fill ${accuracyTone(accuracy[key])}`} style={{ width: barWidth(accuracy[key]) }} data-tone={accuracyTone(accuracy[key])} />
          </div>
        </div>
      ))}
    </div>
  );
}

function OpeningRows({ openings, kind }: { openings: OpeningFigures[]; kind: 'best' | 'weak' }) {
  if (openings.length === 0) return <p class="dim dc-none">—</p>;
  return (
    <ul class="dc-openings">
      {openings.map((opening) => (
        <li key={`${opening.eco} ${opening.name}`} class={kind}>
          <span class="dc-opening-name">
            {opening.eco} {opening.name} ({opening.games}p)
          </span>
          <strong>{figure(opening.winRatePct)}%</strong>
        </li>
      ))}
    </ul>
  );
}

function OpeningsPanel({ best, weakest }: { best: OpeningFigures[]; weakest: OpeningFigures[] }) {
  return (
    <div class="dc-panel" data-panel="openings">
      <h3>
        <BookOpen size={16} />
        Ouvertures Rentables vs Fragiles
      </h3>
      <p class="dc-sub good">Points forts :</p>
      <OpeningRows openings={best} kind="best" />
      <p class="dc-sub poor">À retravailler :</p>
      <OpeningRows openings={weakest} kind="weak" />
    </div>
  );
}

function TimeFigure({ label, count, note, name }: { label: string; count: number; note: string; name: string }) {
  return (
    <div class="dc-time" data-time={name}>
      <div class="dc-time-head">
        <span>{label}</span>
        <strong>{count}</strong>
      </div>
      <p class="dim">{note}</p>
    </div>
  );
}

function TimePanel({ time }: { time: ScanReport['timeManagement'] }) {
  return (
    <div class="dc-panel" data-panel="time">
      <h3>
        <Timer size={16} />
        Psychologie & Gestion du Temps
      </h3>
      <TimeFigure
        name="impulsive"
        label="Gaffes d'impulsivité (< 2,5s)"
        count={time.impulsiveBlunders}
        note="Coups joués trop vite alors qu'il restait plus d'une minute au chrono."
      />
      <TimeFigure
        name="time-trouble"
        label="Gaffes en Zeitnot (< 20s)"
        count={time.timeTroubleBlunders}
        note="Erreurs commises sous pression extrême de la pendule."
      />
    </div>
  );
}

export function ReportPanels({ report }: { report: ScanReport }) {
  return (
    <div class="dc-panels">
      <PhasePanel accuracy={report.phaseAccuracy} blunders={report.phaseBlunders} />
      <OpeningsPanel best={report.bestOpenings} weakest={report.weakestOpenings} />
      <TimePanel time={report.timeManagement} />
    </div>
  );
}
