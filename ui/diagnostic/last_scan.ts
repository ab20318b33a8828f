// The last diagnostic report, kept on the device and shown again at the next visit.
import { core, isFailure } from '../core/core';
import { readStored, writeStored } from '../bridge/storage';
import type { ScanReport } from '../core/types';

export const LAST_SCAN_KEY = 'pawnforge_last_scan_v1';

/** The stored report, or null when there is none or it is not a whole report (older or damaged data). */
export function readLastScan(): ScanReport | null {
  const stored = readStored<unknown>(LAST_SCAN_KEY);
  if (stored === null) return null;
  const report = core().readScanReport(stored);
  return isFailure(report) ? null : report;
}

export function storeLastScan(report: ScanReport): void {
  writeStored(LAST_SCAN_KEY, report);
}
