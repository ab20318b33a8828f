// Checks what the probe build of the page reported from the real desktop window, and the store's
// files on disk.
//   node check_page_report.mjs STORE_DIR LAST_SCAN_SEED SCREENSHOT
import { existsSync, readFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import assert from 'node:assert/strict';
import { check, finish } from './named_checks.mjs';

const [store, lastScanSeed, screenshot] = process.argv.slice(2);

const reportPath = `${store}/pawnforge_probe_report_v1.json`;
let report = {};
check('the page wrote its report through writeStored, the last of three writes', () => {
  assert.ok(existsSync(reportPath), 'no report file');
  report = JSON.parse(readFileSync(reportPath, 'utf8'));
  assert.equal(report.partial, undefined);
  assert.equal(typeof report.href, 'string');
});
check('the product page, in French, from the embedded assets', () => {
  assert.equal(report.href, 'pawnforge://localhost/index.html');
  assert.equal(report.title, 'Pawnforge — Chess Studio & AI Lab');
  assert.equal(report.lang, 'fr');
  assert.equal(report.bodyBackground, 'rgb(12, 13, 16)');
});
check('preloadStore read the native store before the page was drawn', () => {
  assert.deepEqual(report.preloadedSettings, { serverUrl: 'http://127.0.0.1:9', probeSeed: 'lu depuis le disque' });
  assert.equal(report.clientId, '0123456789abcdef01234567');
});
check('the unreadable key is reported to the user and its file is untouched', () => {
  assert.match(report.storageNotice ?? '', /n’ont pas pu être lues/);
  assert.deepEqual(readFileSync(`${store}/pawnforge_last_scan_v1.json`), readFileSync(lastScanSeed));
});
check('the start page shows the local engine\'s evaluation of the start position', () => {
  assert.equal(report.analysisState, 'done', `analysis ${report.analysisState}: ${report.evalWords}`);
  assert.match(report.evalLabel ?? '', /^[+-]\d+\.\d$/);
  assert.ok(Math.abs(Number(report.evalLabel)) < 1.5, `start position at ${report.evalLabel}`);
  assert.match(report.evalWords ?? '', /^(Position équilibrée|Léger avantage aux (Blancs|Noirs))$/);
  assert.ok(report.barShare > 3 && report.barShare < 97, `bar share ${report.barShare}`);
  assert.ok(report.lines.length >= 1 && report.lines.length <= 3, `${report.lines.length} lines`);
  for (const line of report.lines) assert.match(line, /^[+-]\d+\.\d(Le|La) (pion|cavalier|fou|tour|dame|roi) [a-h][1-8] /);
});
check('screenshot taken, page background dark', () => {
  assert.ok(existsSync(screenshot), 'no screenshot');
  const pixel = execFileSync('convert', [screenshot, '-format', '%[pixel:p{8,600}]', 'info:']).toString().trim();
  assert.equal(pixel, 'srgb(12,13,16)');
});

finish((failed) => `page window: ${failed === 0 ? 'all checks passed' : `${failed} check(s) failed`}`);
