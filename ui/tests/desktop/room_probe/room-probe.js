// Test-only: runs inside the real application in the desktop window, creates an online room on
// the configured server and reports the room screen into the native store: the code to share,
// the board (its box, orientation and position), the room's status and, at the end, the result
// line and the game as the library keeps it on disk. The driver outside plays the window's moves
// with real pointer input and the opponent's from Chromium.
const REPORT_KEY = 'pawnforge_probe_report_v1';
const native = (command, args) => window.__PAWNFORGE__.invoke(command, args);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const $ = (selector) => document.querySelector(selector);

const report = { phase: 'starting' };

function snapshot() {
  const frame = $('[data-board-frame]');
  const box = frame?.getBoundingClientRect();
  return {
    screen: $('.app-shell')?.getAttribute('data-screen') ?? null,
    code: $('[data-room-code-text]')?.textContent.trim() ?? null,
    fen: frame?.getAttribute('data-fen') ?? null,
    orientation: frame?.getAttribute('data-orientation') ?? null,
    board: box ? { x: box.x, y: box.y, width: box.width } : null,
    canResign: Boolean($('[data-room-resign]')),
    roomError: $('[data-room-error]')?.textContent ?? null,
    result: $('[data-room-result]')?.textContent ?? null,
    moves: [...document.querySelectorAll('.move-san')].map((el) => el.textContent.trim()).filter((text) => text && text !== '…'),
    moveListInPanel: Boolean($('[data-board-panel=multiplayer_match] .move-list')),
  };
}

// Every wait writes the report, one write at a time, so the driver always reads the newest.
function publish() {
  Object.assign(report, snapshot());
  return native('store_write', { key: REPORT_KEY, contents: JSON.stringify(report) });
}

async function until(test, what, limitMs) {
  const started = Date.now();
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() - started > limitMs) throw new Error(`attente trop longue : ${what}`);
    await publish();
    await sleep(100);
  }
}

async function storedOnlineGame() {
  const games = JSON.parse((await native('store_read', { key: 'pawnforge_saved_games_v1' })) ?? '[]');
  return games.find((game) => game.id.startsWith('mp_') && game.inProgress === false) ?? null;
}

async function run() {
  try {
    await until(() => $('.app-header'), "l'en-tête de l'application", 60000);
    const create = await until(() => [...document.querySelectorAll('button')].find((b) => b.textContent.includes('Créer une salle')), 'le bouton « Créer une salle »', 30000);
    create.click();
    await until(() => $('[data-room-code-text]'), 'le code de la salle', 30000);
    report.phase = 'created';
    // The driver seats the Chromium player and plays both sides until the game ends.
    await until(() => $('[data-room-resign]'), "l'adversaire", 90000);
    report.phase = 'playing';
    await until(() => $('[data-room-result]'), 'la fin de la partie', 120000);
    report.phase = 'ended';
    report.stored = await until(storedOnlineGame, 'la partie en ligne sur disque', 20000);
  } catch (error) {
    report.error = `${report.phase}: ${String(error?.message ?? error)}`;
  }
  report.done = true;
  await publish();
}

void run();
