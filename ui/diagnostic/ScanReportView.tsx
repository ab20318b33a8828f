// The diagnostic report: heading with the overall figures, the coach's synthesis, the three
// priorities, the panels and the blunders to practise.
import { ClipboardList } from 'lucide-preact';
import type { CriticalBlunder, ScanReport } from '../core/types';
import { CriticalBlunders } from './CriticalBlunders';
import { ReportPanels } from './ReportPanels';
import { figure } from './report_figures';

function ReportHeading({ report }: { report: ScanReport }) {
  return (
    <h2 class="dc-report-title" data-report-heading>
      <ClipboardList size={18} />
      <span>
        Bilan & Plan d'Entraînement
        <span class="dc-report-figures">
          {' ('}
          {report.gamesAnalyzed} parties analysées • {figure(report.overallWinRatePct)}% de réussite • Précision moyenne {figure(report.overallAccuracy)}%)
        </span>
      </span>
    </h2>
  );
}

function Priorities({ priorities }: { priorities: string[] }) {
  return (
    <div class="dc-priorities">
      <h3>Tes 3 Priorités Concrètes :</h3>
      <ol>
        {priorities.map((text, i) => (
          <li key={i} data-priority>
            <span class="dc-priority-badge">Priorité #{i + 1}</span>
            <span>{text}</span>
          </li>
        ))}
      </ol>
    </div>
  );
}

export function ScanReportView({ report, onPractise }: { report: ScanReport; onPractise: (blunder: CriticalBlunder) => void }) {
  return (
    <section class="card dc-report" data-scan-report>
      <ReportHeading report={report} />
      {report.coachSynthesis && (
        <p class="dc-synthesis" data-synthesis>
          <strong>Synthèse du Coach :</strong> {report.coachSynthesis}
        </p>
      )}
      <Priorities priorities={report.trainingPriorities} />
      <ReportPanels report={report} />
      <CriticalBlunders blunders={report.criticalBlunders} onPractise={onPractise} />
    </section>
  );
}
