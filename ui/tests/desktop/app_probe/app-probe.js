// Test-only: drives the real application in the desktop window the way a person would (clicks,
// typing, choosing a file) and writes what it saw through the native store. The phase comes from
// the store key the application does not use at start: {probePhase, backup}.
const REPORT_KEY = 'pawnforge_probe_report_v1';
const native = (command, args) => window.__PAWNFORGE__.invoke(command, args);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const $ = (selector) => document.querySelector(selector);

async function until(test, what, limitMs = 30000) {
  const started = Date.now();
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() - started > limitMs) throw new Error(`attente trop longue : ${what}`);
    await sleep(100);
  }
}

async function click(selector) {
  const element = await until(() => $(selector), selector);
  element.click();
  await sleep(60);
}

async function clickText(selector, text) {
  const element = await until(() => [...document.querySelectorAll(selector)].find((e) => e.textContent.includes(text)), `${selector} « ${text} »`);
  element.click();
  await sleep(60);
}

function rowInput(rowSelector, label, inputSelector = 'input, select') {
  const row = [...document.querySelectorAll(rowSelector)].find((e) => e.textContent.includes(label));
  if (!row) throw new Error(`pas de contrôle « ${label} »`);
  return row.querySelector(inputSelector);
}

async function setValue(element, value, eventName = 'input') {
  element.value = String(value);
  element.dispatchEvent(new Event(eventName, { bubbles: true }));
  await sleep(60);
}

const screenName = () => $('.app-shell')?.getAttribute('data-screen');
const storedJson = async (key) => JSON.parse((await native('store_read', { key })) ?? 'null');

async function editPhase(report) {
  report.offlineBadge = $('[data-offline]')?.textContent.trim() ?? null;
  report.screens = [];
  for (const tab of ['analysis', 'games', 'chesscom_scanner', 'home']) {
    await click(`[data-tab=${tab}]`);
    report.screens.push(screenName());
  }
  await click('button[title="Paramètres"]');
  report.screens.push(screenName());
  await click('.theme-button[data-theme=slate]');
  rowInput('label.switch-row', 'Coordonnées').click();
  await clickText('[role=tab]', 'Partie');
  await setValue(rowInput('label.choice-row', 'Cadence contre un bot', 'select'), 3, 'change');
  await clickText('[role=tab]', 'Son');
  rowInput('label.switch-row', 'Sons activés').click();
  await setValue(rowInput('label.slider-row', 'Volume'), 0.35);
  await clickText('[role=tab]', 'Coach IA');
  const server = rowInput('label.column', 'Serveur Pawnforge', 'input');
  await setValue(server, 'http://127.0.0.1:19');
  server.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
  await sleep(60);
  await click('button[title="Mon profil"]');
  report.screens.push(screenName());
  await setValue(rowInput('label.column', 'Pseudo', 'input'), 'Zoé');

  // Deletion asks the French question first (answered yes here: a dialog would block the window).
  report.questions = [];
  window.confirm = (question) => {
    report.questions.push(question);
    return true;
  };
  await click('[data-tab=games]');
  await click('[data-game-id="bot_2"] button[title="Supprimer cette partie"]');
  await until(() => !$('[data-game-id="bot_2"]'), 'la partie supprimée disparaît');

  await click('button[title="Paramètres"]');
  await clickText('[role=tab]', 'Données');
  await clickText('button', 'Sauvegarder maintenant');
  report.backupMessage = await until(() => $('[data-settings-message]')?.textContent, 'le message de sauvegarde');
  // Every edit reaches its file through the page's write queue.
  await until(async () => {
    const settings = await storedJson('pawnforge_settings_v1');
    const games = await storedJson('pawnforge_saved_games_v1');
    return settings?.name === 'Zoé' && settings.muted === true && games?.length === 4;
  }, 'les fichiers du magasin à jour');
  await click('[data-tab=home]');
}

/** The coach's settings: who answers, and Ollama's address when given. */
async function setCoach(mode, ollamaUrl) {
  await click('button[title="Paramètres"]');
  await clickText('[role=tab]', 'Coach IA');
  await setValue(rowInput('label.choice-row', 'Qui répond', 'select'), mode, 'change');
  if (ollamaUrl) {
    const field = await until(() => rowInput('label.column', "Adresse d'Ollama", 'input'), "l'adresse d'Ollama");
    await setValue(field, ollamaUrl);
    field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    await sleep(60);
  }
  await click('[data-tab=analysis]');
}

/** A suggestion asked on the reviewed move shown; the coach's reply. */
async function askCoach(suggestion) {
  await clickText('.review-tab', 'Coach');
  const before = document.querySelectorAll('.coach-bubble.coach').length;
  await clickText('.coach-suggestions button', suggestion);
  return (await until(() => document.querySelectorAll('.coach-bubble.coach')[before], 'la réponse du coach', 60000)).textContent;
}

async function reloadPhase(report, seed) {
  report.greeting = $('.greeting')?.textContent;
  report.soundTitle = $('[data-sound-toggle]')?.getAttribute('title');
  await click('button[title="Paramètres"]');
  report.selectedTheme = $('.theme-button.selected')?.getAttribute('data-theme');
  report.coordinates = rowInput('label.switch-row', 'Coordonnées').checked;
  await clickText('[role=tab]', 'Son');
  report.volumeText = rowInput('label.slider-row', 'Volume', 'strong').textContent;
  await click('[data-tab=games]');
  report.gamesTitle = $('.games-screen h1')?.textContent;
  await click('[data-tab=home]');

  // A saved game opened for review: the local engine alone reviews it (the server is unreachable),
  // the verdict card shows the first move, and the accuracies reach the game on disk.
  await click('[data-tab=games]');
  await clickText('[data-game-id="bot_5"] button', 'Analyser');
  report.review = {
    screen: screenName(),
    verdict: (await until(() => $('[data-verdict]'), 'le verdict du premier coup', 90000)).getAttribute('data-verdict'),
    card: $('[data-verdict-card]')?.textContent ?? null,
    whiteAccuracy: $('[data-summary=white] [data-accuracy]')?.textContent ?? null,
  };
  report.review.stored = await until(async () => (await storedJson('pawnforge_saved_games_v1'))?.find((g) => g.id === 'bot_5')?.accuracy, 'la précision enregistrée');

  // The coach on that move: without a model ("Désactivé"), then through Ollama on the loopback.
  report.coach = {};
  await setCoach('disabled');
  report.coach.disabled = await askCoach('Pourquoi ce verdict ?');
  await setCoach('local_ollama', seed?.ollamaUrl);
  report.coach.ollama = await askCoach('Quel était le bon plan ?');
}

async function restorePhase(report, backup) {
  report.emptyGreeting = $('.greeting')?.textContent;
  await click('button[title="Paramètres"]');
  await clickText('[role=tab]', 'Données');
  const input = $('input[data-backup-file]');
  const files = new DataTransfer();
  files.items.add(new File([backup], 'pawnforge-sauvegarde.json', { type: 'application/json' }));
  input.files = files.files;
  input.dispatchEvent(new Event('change', { bubbles: true }));
  report.restoreMessage = await until(() => $('[data-settings-message]')?.textContent, 'le message de restauration');
  await until(async () => (await storedJson('pawnforge_saved_games_v1'))?.length === 4, 'les parties restaurées sur disque');
  await click('[data-tab=home]');
  report.greeting = $('.greeting')?.textContent;
}

async function run() {
  const report = { href: location.href };
  try {
    await until(() => $('.app-header'), "l'en-tête de l'application");
    const seed = await storedJson('pawnforge_last_scan_v1');
    report.phase = seed?.probePhase ?? 'none';
    if (report.phase === 'edit') await editPhase(report);
    else if (report.phase === 'reload') await reloadPhase(report, seed);
    else if (report.phase === 'restore') await restorePhase(report, seed.backup);
  } catch (error) {
    report.error = String(error?.message ?? error);
  }
  await sleep(400);
  report.done = true;
  await native('store_write', { key: REPORT_KEY, contents: JSON.stringify(report) });
}

void run();
