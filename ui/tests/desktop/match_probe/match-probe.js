// Test-only: runs inside the real application in the desktop window. It starts a game against the
// bot and reports what the screen shows (position, board box, match state, result) into the
// native store, where the driver outside reads it to play the player's moves with real pointer
// input. At the end it opens "Mes parties" and reports the saved game as stored on disk.
const REPORT_KEY = 'pawnforge_probe_report_v1';
const native = (command, args) => window.__PAWNFORGE__.invoke(command, args);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const $ = (selector) => document.querySelector(selector);

async function until(test, what, limitMs = 60000) {
  const started = Date.now();
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() - started > limitMs) throw new Error(`attente trop longue : ${what}`);
    await sleep(100);
  }
}

function snapshot() {
  const frame = $('[data-board-frame]');
  const box = frame?.getBoundingClientRect();
  return {
    fen: frame?.getAttribute('data-fen') ?? null,
    orientation: frame?.getAttribute('data-orientation') ?? null,
    board: box ? { x: box.x, y: box.y, width: box.width } : null,
    state: $('[data-match-state]')?.getAttribute('data-match-state') ?? null,
    result: $('[data-match-result]')?.textContent ?? null,
    matchError: $('[data-match-error]')?.textContent ?? null,
    botName: $('[data-player-bar=black] .player-name')?.textContent ?? null,
    moves: document.querySelectorAll('.move-row').length,
  };
}

const write = (report) => native('store_write', { key: REPORT_KEY, contents: JSON.stringify(report) });

async function run() {
  const report = { phase: 'starting' };
  try {
    await until(() => $('.app-header'), "l'en-tête de l'application");
    const button = await until(() => [...document.querySelectorAll('.play-card .side-buttons button')].find((b) => b.textContent.includes('Blancs')), 'le bouton Blancs');
    button.click();
    await until(() => $('[data-match-id]'), 'la partie');
    report.id = $('[data-match-id]').getAttribute('data-match-id');
    report.phase = 'playing';
    // The position as the board shows it, for the driver, until the game ends.
    while (!$('[data-match-result]')) {
      Object.assign(report, snapshot());
      await write(report);
      await sleep(150);
    }
    Object.assign(report, snapshot());
    report.phase = 'ended';
    report.savedNotice = $('.bot-panel')?.textContent.includes('Partie enregistrée dans « Mes parties ».') ?? false;
    await write(report);
    // Time for the driver's screenshot of the final position.
    await sleep(2500);
    $('[data-tab=games]').click();
    const card = await until(() => $(`[data-game-id="${report.id}"]`), 'la partie dans « Mes parties »');
    report.cardText = card.textContent;
    report.stored = await until(async () => {
      const games = JSON.parse((await native('store_read', { key: 'pawnforge_saved_games_v1' })) ?? '[]');
      const game = games.find((g) => g.id === report.id);
      return game && game.inProgress === false ? game : null;
    }, 'la partie finie sur disque');
  } catch (error) {
    report.error = String(error?.message ?? error);
  }
  report.done = true;
  await write(report);
}

void run();
