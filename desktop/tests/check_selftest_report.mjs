// Checks the report the start page writes in a self-test run of the desktop window.
//   node check_selftest_report.mjs REPORT.json HOME [core]   (core: the wasm module must be embedded)
import { readFileSync, existsSync } from 'node:fs';
import assert from 'node:assert/strict';

const [reportPath, home, coreExpected] = process.argv.slice(2);
const report = JSON.parse(readFileSync(reportPath, 'utf8'));
const { commands, refusals } = report;
let failed = 0;

function check(name, fn) {
  try {
    fn();
    console.log(`  ok: ${name}`);
  } catch (error) {
    failed += 1;
    console.log(`  FAILED: ${name}: ${error.message}`);
  }
}

const rejection = (outcome, message) => {
  assert.equal(outcome.ok, false, 'expected a rejection');
  assert.equal(outcome.message, message);
  assert.equal(outcome.isError, true, 'rejections are Error objects');
};

check('marker object with invoke', () => assert.equal(report.marker, 'function'));
check('page from the embedded assets', () => assert.equal(report.href, 'pawnforge://localhost/index.html'));
check('secure context', () => assert.equal(report.secureContext, true));
check('French page with a root element', () => {
  assert.equal(report.lang, 'fr');
  assert.equal(report.hasRoot, true);
});
check('stylesheet applied (dark background)', () => assert.equal(report.bodyBackground, 'rgb(12, 13, 16)'));
check('content types', () =>
  assert.deepEqual(report.contentTypes, {
    '/': 'text/html',
    '/assets/start.js': 'text/javascript',
    '/assets/start.css': 'text/css',
    '/icons/128x128.png': 'image/png',
  }));
check('unknown asset is not served', () => assert.doesNotMatch(String(report.missingAsset), /javascript/));
if (coreExpected === 'core') {
  check('chess core module loads with its WebAssembly', () => {
    assert.equal(report.core.present, true);
    assert.equal(report.core.loaded, true, report.core.message);
    assert.deepEqual(report.core.contentTypes, {
      '/pawnforge_core.mjs': 'text/javascript',
      '/pawnforge_core.wasm': 'application/wasm',
    });
  });
}
check('store_write resolves with null', () => assert.deepEqual(commands.store_write, { ok: true, value: null }));
check('store_read returns the written text', () => assert.equal(commands.store_read_matches, true));
check('engine_analyze returns lines ending with bestmove', () => {
  assert.equal(commands.engine_analyze.ok, true);
  const lines = commands.engine_analyze.value;
  assert.match(lines.at(-1), /^bestmove /);
  assert.ok(lines.some((l) => l.includes(' multipv 2 ')));
  assert.ok(!lines.some((l) => l === 'readyok' || l === 'uciok'));
});
check('engine_stop resolves with null', () => assert.deepEqual(commands.engine_stop, { ok: true, value: null }));
check('export_backup writes under Documents/Pawnforge/Sauvegardes', () => {
  assert.equal(commands.export_backup.ok, true);
  assert.match(commands.export_backup.value, new RegExp(`^${home}/Documents/Pawnforge/Sauvegardes/pawnforge-sauvegarde-\\d+\\.json$`));
  assert.ok(existsSync(commands.export_backup.value));
  assert.deepEqual(JSON.parse(readFileSync(commands.export_backup.value, 'utf8')), { app: 'pawnforge', settings: null, games: [] });
});
check('invalid key rejects with the exact French text', () => rejection(refusals.store_read_bad_key, 'Clé de stockage invalide'));
check('illegal FEN rejects with "FEN invalide"', () => rejection(refusals.engine_analyze_bad_fen, 'FEN invalide'));
check('depth -1 refused before the handler', () =>
  rejection(refusals.engine_analyze_negative_depth, 'invalid args `depth` for command `engine_analyze`: invalid value: integer `-1`, expected u32'));
check('depth 2.5 refused before the handler', () =>
  rejection(refusals.engine_analyze_fractional_depth, 'invalid args `depth` for command `engine_analyze`: invalid type: floating point `2.5`, expected u32'));
check('unknown command', () => rejection(refusals.unknown_command, 'command store_readx not found'));
check('command names are case-sensitive', () => rejection(refusals.wrong_case_command, 'command STORE_READ not found'));
check('concurrent calls each get their own answer', () => {
  const [start, probe, endgame, absent, badKey] = refusals.concurrent;
  assert.match(start.value.at(-1), /^bestmove /);
  assert.ok(!start.value.some((l) => l.includes(' multipv 2 ')));
  assert.match(endgame.value.at(-1), /^bestmove /);
  assert.ok(endgame.value.some((l) => l.includes(' multipv 3 ')));
  assert.equal(probe.value, commands.store_read.value);
  assert.deepEqual(absent, { ok: true, value: null });
  assert.equal(badKey.message, 'Clé de stockage invalide');
});
check('the shell\'s dialogs answer alert, confirm (Annuler then OK) and prompt', () =>
  assert.deepEqual(report.dialogs, { alert: null, abandon: false, delete: true, name: 'Zoé' }));

if (failed) {
  console.log(`${failed} report check(s) failed`);
  process.exit(1);
}
