// The desktop page check's probe (test-only): once its page shows the engine's evaluation, it
// records what the page read from the native store and what it shows, and writes that report
// through the storage layer.
import { readStored, storeWritesSettled, writeStored } from '../../../bridge/storage';
import { getClientId } from '../../../bridge/service';

export const PROBE_REPORT_KEY = 'pawnforge_probe_report_v1';
const WAIT_LIMIT_MS = 120000;

function text(selector: string): string | null {
  return document.querySelector(selector)?.textContent?.trim() ?? null;
}

async function analysisSettled(): Promise<string> {
  const started = Date.now();
  for (;;) {
    const state = document.querySelector('[data-analysis-state]')?.getAttribute('data-analysis-state') ?? 'missing';
    if (state === 'done' || state === 'failed' || Date.now() - started > WAIT_LIMIT_MS) return state;
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}

export async function runProbe(): Promise<void> {
  const state = await analysisSettled();
  // Wait for the bar's height transition, so a screenshot shows the final picture.
  await new Promise((resolve) => setTimeout(resolve, 800));
  const report = {
    href: location.href,
    title: document.title,
    lang: document.documentElement.lang,
    preloadedSettings: readStored('pawnforge_settings_v1'),
    clientId: getClientId(),
    storageNotice: text('[data-storage-notice]'),
    analysisState: state,
    evalWords: text('[data-eval-words]'),
    evalLabel: document.querySelector('[data-eval-label]')?.getAttribute('data-eval-label') ?? null,
    barShare: Number(document.querySelector('.eval-bar-white')?.getAttribute('data-share') ?? NaN),
    lines: Array.from(document.querySelectorAll('[data-engine-line]'), (li) => li.textContent?.trim() ?? ''),
    bodyBackground: getComputedStyle(document.body).backgroundColor,
  };
  // The unreadable key must stay untouched on disk whatever the page writes to it.
  writeStored('pawnforge_last_scan_v1', { overwritten: true });
  // Rapid writes of one key: the file must end with the last one.
  writeStored(PROBE_REPORT_KEY, { partial: 1 });
  writeStored(PROBE_REPORT_KEY, { partial: 2 });
  writeStored(PROBE_REPORT_KEY, report);
  await storeWritesSettled();
}
