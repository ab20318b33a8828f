// Inside Xvfb: starts the user install through its launcher, takes screenshots at the probe's
// stages (offer, download, refused package, after the restart) and checks what the probe reports.
//   node drive_update_window.mjs LAUNCHER REPORT_FILE OUTPUT_DIR PHASE (update | nofeed)
import { execFileSync } from 'node:child_process';
import { readlinkSync } from 'node:fs';
import assert from 'node:assert/strict';
import { check, failRun, finish } from './named_checks.mjs';
import { sleep, startWindow } from './window_driver.mjs';

const [launcher, reportFile, out, phase] = process.argv.slice(2);
const { child, until } = startWindow(launcher, reportFile, out);
const shoot = (name) => execFileSync('import', ['-window', 'root', `${out}/${name}.png`]);

try {
  if (phase === 'update') {
    const offered = await until('the update offer', (r) => r.stage === 'offered');
    await sleep(300);
    shoot('offered');
    check('the banner comes first on the home screen', () => assert.equal(offered.firstOnHome, true));
    check('the banner offers the feed\'s version', () => assert.equal(offered.title, 'Mise à jour 0.9.1 disponible'));
    check('the banner shows the notes with their line break', () =>
      assert.equal(offered.notes, 'Version de test\nLe bandeau garde les lignes'));

    await until('the download under way', (r) => r.stage === 'downloading' || r.stage === 'failed');
    shoot('downloading');
    const failed = await until('the refused package', (r) => r.stage === 'failed');
    await sleep(200);
    shoot('refused');
    check('a tampered package is refused with the French message', () =>
      assert.match(failed.error, /^Mise à jour impossible : Signature du paquet invalide$/));
    check('the button can be pressed again', () => assert.equal(failed.enabledAfterError, true));
    check('the button showed the download percentage', () => {
      assert.equal(failed.labels[0], 'Installer et redémarrer');
      const percents = failed.labels.filter((l) => /^\d+ %$/.test(l)).map((l) => Number.parseInt(l, 10));
      assert.ok(percents.length >= 3, `labels ${JSON.stringify(failed.labels)}`);
      assert.deepEqual([...percents].sort((a, b) => a - b), percents);
      assert.equal(percents.at(-1), 100);
      assert.equal(failed.labels.at(-1), 'Installer et redémarrer');
    });

    const pid = child.pid;
    const restarted = await until('the restarted version', (r) => r.stage === 'restarted' && r.done, 90000);
    await sleep(300);
    shoot('restarted');
    check('the same window process now runs the new version', () =>
      assert.match(readlinkSync(`/proc/${pid}/exe`), /\/\.local\/lib\/pawnforge\/0\.9\.1\/pawnforge_desktop$/));
    check('the new version finds nothing newer', () => {
      assert.equal(restarted.bannerAfterRestart, false);
      assert.equal(restarted.checkAfterRestart, null);
    });
    check('the saved games are all there', () => assert.equal(restarted.gamesAfterRestart, 5));
    check('the settings screen shows the new version', () => assert.equal(restarted.versionAfterRestart, '0.9.1'));
    check('no probe problem', () => assert.equal(restarted.problem, undefined));
  } else {
    const report = await until('the home screen without a feed', (r) => r.done);
    shoot('nofeed');
    check('no feed: no banner and no error', () => {
      assert.equal(report.homeShown, true);
      assert.equal(report.bannerWithoutFeed, false);
      assert.equal(report.errorWithoutFeed, null);
      assert.equal(report.problem, undefined);
    });
  }
} catch (error) {
  failRun(error);
}
child.kill();
await sleep(200);
finish((failures) => (failures === 0 ? `update window (${phase}): all checks passed` : `update window (${phase}): ${failures} failed`));
