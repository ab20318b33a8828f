// Test-only: watches the update banner of the real page in the desktop window and presses its
// button as a person would; writes what it saw through the native store. The same probe runs in
// the version before the update and, after the restart, in the new one (it then finds the stage
// "installing" in its report). Mode from the store key the application does not read at start:
// {probePhase: "update" | "nofeed"}.
const REPORT_KEY = 'pawnforge_probe_report_v1';
const native = (command, args) => window.__PAWNFORGE__.invoke(command, args);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const $ = (selector) => document.querySelector(selector);
const storedJson = async (key) => JSON.parse((await native('store_read', { key })) ?? 'null');
const save = (report) => native('store_write', { key: REPORT_KEY, contents: JSON.stringify(report) });

async function until(test, what, limitMs = 40000) {
  const started = Date.now();
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() - started > limitMs) throw new Error(`attente trop longue : ${what}`);
    await sleep(50);
  }
}

// Every label the banner's button shows, in order, as the page draws them.
function watchButtonLabels(report) {
  const seen = () => {
    const label = $('.update-banner button')?.textContent.trim();
    if (label && report.labels.at(-1) !== label) report.labels.push(label);
  };
  new MutationObserver(seen).observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
  seen();
}

async function beforeUpdate(report) {
  const banner = await until(() => $('.update-banner'), 'le bandeau de mise à jour');
  report.firstOnHome = $('.home-screen')?.firstElementChild === banner;
  report.title = $('.update-title')?.textContent;
  report.notes = $('.update-notes')?.textContent;
  report.labels = [];
  watchButtonLabels(report);
  report.stage = 'offered';
  await save(report);
  await sleep(1500); // the driver's screenshot

  // The feed's first package is tampered with: refused, the old version keeps running.
  $('.update-banner button').click();
  await until(() => /^\d+ %$/.test($('.update-banner button')?.textContent.trim() ?? ''), 'un pourcentage');
  report.stage = 'downloading';
  await save(report);
  report.error = await until(() => $('.update-error')?.textContent, "le message d'erreur");
  await sleep(100);
  const button = $('.update-banner button');
  report.enabledAfterError = !button.disabled;
  report.stage = 'failed';
  await save(report);
  await sleep(1500);

  // Pressed again: downloads again, this time the intact package, installs and restarts.
  report.stage = 'installing';
  await save(report);
  button.click();
}

async function afterRestart(report) {
  report.stage = 'restarted';
  await sleep(3000); // the new version's own check has answered by then
  report.bannerAfterRestart = $('.update-banner') !== null;
  report.checkAfterRestart = await native('plugin:updater|check', { timeout: 30000 });
  report.gamesAfterRestart = (await storedJson('pawnforge_saved_games_v1'))?.length ?? null;
  // The settings screen names the version that now runs.
  $('button[title="Paramètres"]').click();
  (await until(() => [...document.querySelectorAll('[role=tab]')].find((tab) => tab.textContent.includes('Données')), "l'onglet Données")).click();
  report.versionAfterRestart = await until(() => document.body.textContent.match(/Version ([0-9.]+)\./)?.[1], 'la version dans les réglages');
}

async function withoutFeed(report) {
  await sleep(4000); // the check fails at once on a closed port; leave time for a banner anyway
  report.bannerWithoutFeed = $('.update-banner') !== null;
  report.errorWithoutFeed = $('.update-error')?.textContent ?? null;
  report.homeShown = $('.home-screen') !== null;
}

async function run() {
  const earlier = await storedJson(REPORT_KEY);
  const report = earlier?.stage === 'installing' ? earlier : { stage: 'start' };
  try {
    await until(() => $('.app-header'), "l'en-tête de l'application");
    const seed = await storedJson('pawnforge_last_scan_v1');
    report.phase = seed?.probePhase ?? 'none';
    if (report.phase === 'nofeed') await withoutFeed(report);
    else if (report.stage === 'installing') await afterRestart(report);
    else {
      await beforeUpdate(report);
      return; // the process is replaced by the new version, which finishes the report
    }
  } catch (error) {
    report.problem = String(error?.message ?? error);
  }
  report.done = true;
  await save(report);
}

void run();
