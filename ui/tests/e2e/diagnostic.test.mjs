// The Diagnostic screen in Chromium against the web mirror, its server reading a Chess.com
// stand-in on loopback: an unknown player, a player's profile and a 10-game scan with its report
// (texts, bar colours), the report again after a reload, a critical blunder practised on the
// analysis board (its position, the player's side, no engine arrow at the root, the instruction),
// the account linked and synchronised on the profile page (games imported once) and "Game Review"
// of a recent game with its library entry. Screenshots in build/test-output/diagnostic/.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { loadCore } from '../../../wasm/load_core.mjs';
import { launchChromium } from './support/browser.mjs';
import { startAppServer } from './support/app_server.mjs';
import { PLAYERS, startChessComStandIn } from './chesscom_fixtures.mjs';

const SHOTS = fileURLToPath(new URL('../../../build/test-output/diagnostic/', import.meta.url));
const SCAN_KEY = 'pawnforge_last_scan_v1';
const GAMES_KEY = 'pawnforge_saved_games_v1';
const PLAYER = PLAYERS.titled;
// The API writes usernames in lower case; the name shown keeps the member page's capitals.
const SPELLED = 'LunaVerte';
const UNKNOWN = PLAYERS.unknown;
const SCAN_TIMEOUT = 180000;

const session = { standIn: null, server: null, browser: null };
before(async () => {
  mkdirSync(SHOTS, { recursive: true });
  session.standIn = await startChessComStandIn();
  session.server = await startAppServer(['--chesscom-api', session.standIn.url]);
  session.browser = await launchChromium();
});
after(async () => {
  await session.browser?.close();
  await session.server?.stop();
  await session.standIn?.stop();
});

async function openApp({ settings = {}, stored = {}, width = 1400, height = 900 } = {}) {
  const page = await session.browser.context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  // Nothing leaves the loopback: the players' pictures on Chess.com's image host are refused
  // (the screen shows its own avatar then).
  await page.route((url) => url.hostname !== '127.0.0.1', (route) => route.abort());
  await page.setViewportSize({ width, height });
  await page.goto(`${session.server.url}/`);
  await page.evaluate(
    ({ s, values }) => {
      localStorage.clear();
      localStorage.setItem('pawnforge_settings_v1', JSON.stringify(s));
      for (const [key, value] of Object.entries(values)) localStorage.setItem(key, JSON.stringify(value));
    },
    { s: { serverUrl: session.server.url, animationMs: 0, ...settings }, values: stored },
  );
  await page.goto(`${session.server.url}/`);
  await page.waitForSelector('.app-header');
  return { page, errors };
}

async function openDiagnostic(page) {
  await page.locator('[data-tab=chesscom_scanner]').click();
  await page.waitForSelector('[data-diagnostic-search]');
}

async function loadPlayer(page, name) {
  await page.fill('[data-diagnostic-search] input', name);
  await page.press('[data-diagnostic-search] input', 'Enter');
}

const stored = (page, key) => page.evaluate((k) => JSON.parse(localStorage.getItem(k) ?? 'null'), key);

// The theme's colours of the three tones.
const TONE_COLOURS = { good: 'rgb(16, 185, 129)', fair: 'rgb(245, 158, 11)', poor: 'rgb(239, 68, 68)' };
// Figures are written the French way (55,6).
const fr = (value) => value.toLocaleString('fr-FR', { maximumFractionDigits: 1 });
const toneOf = (accuracy) => (accuracy >= 80 ? 'good' : accuracy >= 68 ? 'fair' : 'poor');

/** Each phase bar's shown accuracy and its fill's colour and width. */
function phaseBars(page) {
  return page.$$eval('[data-phase]', (rows) =>
    rows.map((row) => {
      const fill = row.querySelector('.dc-bar-fill');
      const track = row.querySelector('.dc-bar');
      return {
        text: row.querySelector('.dc-phase-text').textContent,
        colour: getComputedStyle(fill).backgroundColor,
        share: fill.getBoundingClientRect().width / track.getBoundingClientRect().width,
      };
    }),
  );
}

let scanned = null;

describe('the Diagnostic screen', () => {
  it('an unknown player, then a profile and a 10-game scan with its report; the report again after a reload', async () => {
    const { page, errors } = await openApp();
    await openDiagnostic(page);
    assert.equal(await page.locator('[data-scan-report]').count(), 0);
    await page.screenshot({ path: `${SHOTS}empty-1400.png` });

    await loadPlayer(page, UNKNOWN);
    const error = page.locator('[data-diagnostic-error]');
    await error.waitFor();
    assert.equal(await error.textContent(), `Profil Chess.com "${UNKNOWN}" introuvable.`);
    await page.screenshot({ path: `${SHOTS}unknown-1400.png` });

    await loadPlayer(page, `  ${PLAYER} `);
    await page.waitForSelector('[data-chesscom-profile]');
    assert.equal(await error.count(), 0);
    assert.equal(await page.textContent('[data-profile-name]'), SPELLED);
    // The picture on Chess.com's host is out of reach here: the knight stands in, no broken image.
    await page.locator('[data-chesscom-profile] [data-default-avatar]').waitFor();
    const chips = await page.$$eval('.dc-chip', (nodes) => nodes.map((n) => n.textContent));
    assert.deepEqual(chips.map((c) => c.split(':')[0]), ['Bullet', 'Blitz', 'Rapide']);
    const rows = await page.locator('[data-recent-game]').count();
    assert.ok(rows > 0 && rows <= 12, String(rows));
    assert.equal(
      await page.textContent('[data-recent-games] h2'),
      `Dernières Parties de ${SPELLED} (Clique pour lancer le Bilan Game Review sans copier-coller)`,
    );
    assert.equal(await page.inputValue('[data-scan-size]'), '25');
    assert.equal(await page.textContent('[data-run-scan]'), 'Lancer le Diagnostic (25 parties)');
    await page.screenshot({ path: `${SHOTS}profile-1400.png`, fullPage: true });

    await page.selectOption('[data-scan-size]', '10');
    assert.equal(await page.textContent('[data-run-scan]'), 'Lancer le Diagnostic (10 parties)');
    const asked = page.waitForRequest((request) => request.url().endsWith('/api/chesscom/scan'));
    await page.locator('[data-run-scan]').click();
    assert.deepEqual((await asked).postDataJSON(), { username: SPELLED, maxGames: 10 });
    assert.equal(await page.textContent('[data-run-scan]'), 'Analyse Stockfish de 10 parties en cours...');
    await page.waitForSelector('[data-scan-report]', { timeout: SCAN_TIMEOUT });
    assert.equal(await error.count(), 0, await error.textContent().catch(() => ''));

    scanned = await stored(page, SCAN_KEY);
    // The newest 10 games, less those of other variants (the newest one is a Chess960 game).
    assert.ok(scanned.gamesAnalyzed > 0 && scanned.gamesAnalyzed <= 10, String(scanned.gamesAnalyzed));
    const heading = await page.textContent('[data-report-heading]');
    assert.equal(
      heading,
      `Bilan & Plan d'Entraînement (${scanned.gamesAnalyzed} parties analysées • ${fr(scanned.overallWinRatePct)}% de réussite • Précision moyenne ${fr(scanned.overallAccuracy)}%)`,
    );
    const priorities = await page.$$eval('[data-priority]', (nodes) => nodes.map((n) => n.textContent));
    assert.equal(priorities.length, 3);
    priorities.forEach((text, i) => assert.ok(text.startsWith(`Priorité #${i + 1}`) && text.length > 15, text));
    if (scanned.coachSynthesis) assert.ok((await page.textContent('[data-synthesis]')).startsWith('Synthèse du Coach :'));

    // Each bar: its figure, its width, and the colour of its band.
    const bars = await phaseBars(page);
    const phases = [['opening', 'Ouverture (coups 1–10)'], ['middlegame', 'Milieu de jeu (coups 11–26)'], ['endgame', 'Finales (coup 27+)']];
    phases.forEach(([key, label], i) => {
      const accuracy = scanned.phaseAccuracy[key];
      assert.equal(bars[i].text, `${label}${fr(accuracy)}% (${scanned.phaseBlunders[key]} gaffes)`);
      assert.equal(bars[i].colour, TONE_COLOURS[toneOf(accuracy)], `${key} ${accuracy}`);
      assert.ok(Math.abs(bars[i].share - accuracy / 100) < 0.02, `${key}: ${bars[i].share}`);
    });
    const time = await page.textContent('[data-panel=time]');
    assert.ok(time.includes(`Gaffes d'impulsivité (< 2,5s)${scanned.timeManagement.impulsiveBlunders}`), time);
    assert.ok(time.includes(`Gaffes en Zeitnot (< 20s)${scanned.timeManagement.timeTroubleBlunders}`), time);

    // The blunders: the move as received, the engine's move in words.
    assert.ok(scanned.criticalBlunders.length > 0);
    const cards = await page.$$eval('[data-blunder]', (nodes) =>
      nodes.map((n) => ({ move: n.querySelector('.dc-blunder-move').textContent, best: n.querySelector('.dc-blunder-best strong').textContent })),
    );
    assert.equal(cards.length, scanned.criticalBlunders.length);
    scanned.criticalBlunders.forEach((blunder, i) => {
      assert.equal(cards[i].move, `Coup ${blunder.moveNumber} : ${blunder.playedSan}?? (-${fr(blunder.evalDropPawns)} pions)`);
      assert.notEqual(cards[i].best, blunder.bestUci);
      assert.ok(cards[i].best.length > 6, cards[i].best);
    });
    await page.screenshot({ path: `${SHOTS}report-1400.png`, fullPage: true });
    await page.setViewportSize({ width: 800, height: 1000 });
    await page.screenshot({ path: `${SHOTS}report-800.png`, fullPage: true });
    await page.setViewportSize({ width: 1400, height: 900 });

    // After a reload the stored report is shown, without a profile.
    await page.reload();
    await page.waitForSelector('.app-header');
    await openDiagnostic(page);
    assert.equal(await page.textContent('[data-report-heading]'), heading);
    assert.equal(await page.locator('[data-chesscom-profile]').count(), 0);
    // Loading a profile hides it; the stored one stays until a new scan.
    await loadPlayer(page, PLAYER);
    await page.waitForSelector('[data-chesscom-profile]');
    assert.equal(await page.locator('[data-scan-report]').count(), 0);
    assert.deepEqual(await stored(page, SCAN_KEY), scanned);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('practises a critical blunder: its position from the player\'s side, no engine arrow at the root, the instruction', async () => {
    assert.ok(scanned, 'the scan of the first check');
    const blunder = scanned.criticalBlunders[0];
    const core = await loadCore();
    const { page, errors } = await openApp({ settings: { notation: 'fr', showEngineArrows: true }, stored: { [SCAN_KEY]: scanned } });
    await openDiagnostic(page);
    await page.locator('[data-blunder] button').first().click();
    await page.waitForSelector('[data-board-frame]');
    assert.equal(await page.getAttribute('.app-shell', 'data-screen'), 'analysis');
    const board = page.locator('[data-board-frame]');
    assert.equal(await board.getAttribute('data-fen'), core.normalizeFen(blunder.fenBefore));
    assert.equal(await board.getAttribute('data-orientation'), blunder.playerColor);
    const prompt = `${blunder.gameLabel}, coup ${blunder.moveNumber}. À toi de trouver mieux que ${core.toFrenchNotation(blunder.playedSan)}.`;
    assert.equal(await page.textContent('[data-free-text] p'), prompt);
    // The engine's lines for that position arrive (tab "Moteur"), and still no arrow is drawn.
    await page.locator('.review-tab', { hasText: 'Moteur' }).click();
    await page.waitForSelector('[data-engine-line="1"]', { timeout: 60000 });
    assert.deepEqual(JSON.parse((await board.getAttribute('data-shapes')) ?? '[]'), []);
    await page.screenshot({ path: `${SHOTS}practice-1400.png` });
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('links the account on the profile page (games imported once), then reviews a recent game with its library entry', async () => {
    const { page, errors } = await openApp();
    await page.locator('button[title="Mon profil"]').click();
    await page.fill('.chesscom-link input', PLAYER);
    await page.locator('.chesscom-link button', { hasText: 'Lier' }).click();
    const message = page.locator('.action-message');
    await message.waitFor();
    const imported = Number((await message.textContent()).match(/^(\d+) nouvelle\(s\) partie\(s\) enregistrée\(s\)\.$/)?.[1]);
    assert.ok(imported > 0, await message.textContent());
    const afterLink = (await stored(page, GAMES_KEY)).filter((g) => g.mode === 'chesscom');
    assert.equal(afterLink.length, imported);
    assert.equal(new Set(afterLink.map((g) => g.id)).size, imported);
    assert.equal((await stored(page, 'pawnforge_settings_v1')).chesscom.username, SPELLED);
    await page.locator('.chesscom-linked [data-default-avatar]').waitFor();
    await page.screenshot({ path: `${SHOTS}linked-1400.png` });

    await page.locator('button', { hasText: 'Synchroniser' }).click();
    await page.waitForFunction(() => document.querySelector('.action-message')?.textContent === 'Tout est déjà à jour.');
    assert.deepEqual((await stored(page, GAMES_KEY)).map((g) => g.id).sort(), afterLink.map((g) => g.id).sort());

    // The Diagnostic starts on the linked name; "Game Review" on a recent game that the library holds.
    await openDiagnostic(page);
    assert.equal(await page.inputValue('[data-diagnostic-search] input'), SPELLED);
    await page.locator('[data-load-profile]').click();
    await page.waitForSelector('[data-recent-game]');
    const id = await page.getAttribute('[data-recent-game]', 'data-recent-game');
    assert.ok(afterLink.some((g) => g.id === `cc_${id}`), id);
    await page.locator('[data-recent-game] button', { hasText: 'Game Review' }).first().click();
    await page.waitForSelector('[data-eval-graph]', { timeout: 90000 });
    assert.equal(await page.getAttribute('.app-shell', 'data-screen'), 'analysis');
    const entry = afterLink.find((g) => g.id === `cc_${id}`);
    assert.equal(await page.getAttribute('[data-board-frame]', 'data-orientation'), entry.playerColor);
    // The review's accuracies are written back into that entry.
    await page.waitForFunction(
      ({ key, gameId }) => JSON.parse(localStorage.getItem(key)).find((g) => g.id === gameId)?.accuracy !== undefined,
      { key: GAMES_KEY, gameId: `cc_${id}` },
    );
    await page.screenshot({ path: `${SHOTS}game-review-1400.png` });
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('the phase bars: green from 80, amber from 68, red below', async () => {
    assert.ok(scanned, 'the scan of the first check');
    const report = { ...scanned, phaseAccuracy: { opening: 80, middlegame: 68, endgame: 67.9 } };
    const { page } = await openApp({ stored: { [SCAN_KEY]: report }, width: 800, height: 1000 });
    await openDiagnostic(page);
    const bars = await phaseBars(page);
    assert.deepEqual(bars.map((b) => b.colour), [TONE_COLOURS.good, TONE_COLOURS.fair, TONE_COLOURS.poor]);
    await page.screenshot({ path: `${SHOTS}bands-800.png`, fullPage: true });
    await page.close();
  });
});
