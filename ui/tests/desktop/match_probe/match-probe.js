// Test-only: runs inside the real application in the desktop window and goes through the bot
// match's flows, reporting what the screen shows into the native store. The driver outside reads
// the report and plays the player's moves with real pointer input whenever the probe asks for
// them (`movesWanted`: how many moves the player should have made in the current game).
//   1. "checkmate": a game against the 400 bot until checkmate; "Mes parties"; the game on disk.
//   2. "clocked": Rapide 10+0, two moves, a takeback, away to "Mes parties" and back through the
//      game's "Reprendre" (same game, moves and clocks), resignation, rematch with the other colour.
//   3. "bullet": Bullet 1+0, one move, then the player's clock runs out.
const REPORT_KEY = 'pawnforge_probe_report_v1';
const native = (command, args) => window.__PAWNFORGE__.invoke(command, args);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const $ = (selector) => document.querySelector(selector);

// What the probe reports; every wait writes it with the screen's state, one write at a time, so
// the driver always reads the newest.
const report = { stage: 'starting', phase: 'starting', movesWanted: 0 };

async function until(test, what, limitMs = 60000) {
  const started = Date.now();
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() - started > limitMs) throw new Error(`attente trop longue : ${what}`);
    await publish();
    await sleep(100);
  }
}

/** Keeps reporting for `ms` (the driver takes a screenshot meanwhile). */
async function hold(ms) {
  const started = Date.now();
  while (Date.now() - started < ms) {
    await publish();
    await sleep(100);
  }
}

const fen = () => $('[data-board-frame]')?.getAttribute('data-fen') ?? null;
const matchId = () => $('[data-match-id]')?.getAttribute('data-match-id') ?? null;
const resultText = () => $('[data-match-result]')?.textContent ?? null;
const plies = () => [...document.querySelectorAll('.move-san')].filter((el) => !['', '…'].includes(el.textContent.trim())).length;
const running = () => $('[data-match-state]')?.getAttribute('data-match-state') === 'running';
const whiteToMove = () => fen()?.split(' ')[1] === 'w';

function clocks() {
  const clock = (side) => {
    const el = $(`[data-player-bar=${side}] .match-clock`);
    return el ? { text: el.getAttribute('data-clock'), tone: el.getAttribute('data-clock-tone') } : null;
  };
  return { white: clock('white'), black: clock('black') };
}

function snapshot() {
  const frame = $('[data-board-frame]');
  const box = frame?.getBoundingClientRect();
  return {
    fen: fen(),
    orientation: frame?.getAttribute('data-orientation') ?? null,
    board: box ? { x: box.x, y: box.y, width: box.width } : null,
    state: $('[data-match-state]')?.getAttribute('data-match-state') ?? null,
    result: resultText(),
    matchError: $('[data-match-error]')?.textContent ?? null,
    botName: $('[data-player-bar=black] .player-name')?.textContent ?? null,
    plies: plies(),
  };
}

function publish() {
  Object.assign(report, snapshot());
  return native('store_write', { key: REPORT_KEY, contents: JSON.stringify(report) });
}

async function storedGame(id) {
  const games = JSON.parse((await native('store_read', { key: 'pawnforge_saved_games_v1' })) ?? '[]');
  return games.find((game) => game.id === id) ?? null;
}

/** The game as written on disk once it has a result. */
const finishedOnDisk = (id, what) => until(async () => {
  const game = await storedGame(id);
  return game && game.inProgress === false ? game : null;
}, what);

const button = (text, scope = document) => [...scope.querySelectorAll('button')].find((b) => b.textContent.includes(text));

/** A new game from the home screen's bot card, as White, with the given time control. */
async function newGame(cadence) {
  const previous = matchId();
  $('[data-tab=home]').click();
  const select = await until(() => [...document.querySelectorAll('.play-card select')].find((s) => [...s.options].some((o) => o.text === cadence)), 'la cadence');
  select.value = [...select.options].find((o) => o.text === cadence).value;
  select.dispatchEvent(new Event('change', { bubbles: true }));
  await until(() => [...select.options].find((o) => o.selected)?.text === cadence, 'la cadence choisie');
  (await until(() => button('Blancs', $('.play-card .side-buttons') ?? document), 'le bouton Blancs')).click();
  return until(() => matchId() && matchId() !== previous && matchId(), 'la nouvelle partie');
}

/** Asks the driver for the player's moves until `count` are made and the player is to move. */
async function playerMoves(report, count) {
  report.movesWanted = count;
  report.phase = 'playing';
  await until(() => plies() === 2 * count && whiteToMove() && running(), `${count} coups joués`, 90000);
  report.phase = 'busy';
}

async function checkmateGame(report) {
  report.id = await newGame('Sans pendule');
  // The driver plays on until the game ends.
  report.movesWanted = 999;
  report.phase = 'playing';
  await until(resultText, 'la fin de la partie', 150000);
  const flow = { result: resultText(), savedNotice: $('.bot-panel')?.textContent.includes('Partie enregistrée dans « Mes parties ».') ?? false };
  report.checkmate = flow;
  report.phase = 'ended';
  // Time for the driver's screenshot of the final position.
  await hold(2500);
  $('[data-tab=games]').click();
  flow.cardText = (await until(() => $(`[data-game-id="${report.id}"]`), 'la partie dans « Mes parties »')).textContent;
  flow.stored = await finishedOnDisk(report.id, 'la partie finie sur disque');
}

async function clockedGame(report) {
  const flow = (report.clocked = {});
  const id = (report.id = await newGame('Rapide 10+0'));
  await playerMoves(report, 2);
  flow.pliesBeforeTakeback = plies();
  button('Reprendre', $('.bot-panel')).click();
  await until(() => plies() === 2, 'le coup repris');
  flow.pliesAfterTakeback = plies();
  flow.whiteToMoveAfterTakeback = whiteToMove();
  flow.storedAfterTakeback = await until(async () => {
    const game = await storedGame(id);
    return game && !/2\./.test(game.pgn) ? game : null;
  }, 'la partie reprise sur disque');

  // Away to "Mes parties" on the player's turn, and back through the game's "Reprendre".
  flow.idBefore = id;
  flow.clocksBeforeLeaving = clocks();
  const leftAt = Date.now();
  $('[data-tab=games]').click();
  const card = await until(() => $(`[data-game-id="${id}"]`), 'la partie en cours dans « Mes parties »');
  await hold(2000);
  button('Reprendre', card).click();
  await until(() => matchId() === id && $('.match-clock'), 'la partie reprise');
  flow.awayMs = Date.now() - leftAt;
  flow.idBack = matchId();
  flow.pliesBack = plies();
  flow.clocksBack = clocks();

  // The confirmation is off in this run: the resignation is immediate.
  button('Abandonner', $('.bot-panel')).click();
  flow.resignResult = await until(resultText, "l'abandon");
  flow.resignStored = (await finishedOnDisk(id, "l'abandon sur disque")).playerResult;
  report.phase = 'resigned';
  await hold(1500);

  button('Revanche', $('.bot-panel')).click();
  flow.rematchId = await until(() => matchId() !== id && matchId(), 'la revanche');
  flow.rematchOrientation = $('[data-board-frame]').getAttribute('data-orientation');
  // The bot has White now: its first move comes from the local engine.
  await until(() => plies() === 1 && !whiteToMove() && running(), 'le premier coup du bot');
  flow.rematchPlies = plies();
}

async function bulletGame(report) {
  const flow = (report.bullet = {});
  const id = (report.id = await newGame('Bullet 1+0'));
  await playerMoves(report, 1);
  flow.whiteTone = clocks().white?.tone ?? null;
  flow.result = await until(resultText, 'la fin au temps', 75000);
  flow.clocks = clocks();
  flow.stored = (await finishedOnDisk(id, 'la partie perdue au temps sur disque')).playerResult;
  report.phase = 'timed-out';
  await hold(2500);
}

async function run() {
  try {
    await until(() => $('.app-header'), "l'en-tête de l'application");
    for (const [stage, flow] of [['checkmate', checkmateGame], ['clocked', clockedGame], ['bullet', bulletGame]]) {
      report.stage = stage;
      await flow(report);
    }
  } catch (error) {
    report.error = `${report.stage}: ${String(error?.message ?? error)}`;
  }
  report.done = true;
  await publish();
}

void run();
