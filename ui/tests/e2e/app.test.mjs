// The application in Chromium against the web mirror served by the real Pawnforge server: every
// tab, every setting surviving a reload, a backup downloaded and restored into an empty profile,
// a game deleted after the French question, the offline badge following the server, the
// `?room=` entry, and screenshots of each screen at three widths.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { serverAndBrowser } from './support/server_and_browser.mjs';
import { launchChromium } from './support/browser.mjs';

const SHOTS = fileURLToPath(new URL('../../../build/test-output/app/', import.meta.url));
const SETTINGS_KEY = 'pawnforge_settings_v1';
const GAMES_KEY = 'pawnforge_saved_games_v1';
const app = serverAndBrowser(SHOTS);

function savedGame(i, extra = {}) {
  return {
    id: `bot_${1765500000000 + i}_ab${i}c`, timestamp: 1765500000000 + i * 60000, playedAt: `12/12/2026 10:${String(i).padStart(2, '0')}:00`,
    mode: ['bot', 'multiplayer', 'imported', 'chesscom'][i % 4], whiteName: i % 2 ? 'Bot Équilibré (1400)' : 'Zoé', blackName: i % 2 ? 'Zoé' : 'Bot Agressif (1800)',
    resultLabel: 'Mat', playerResult: ['win', 'loss', 'draw'][i % 3], playerColor: i % 2 ? 'black' : 'white',
    openingName: i % 3 ? 'Défense sicilienne' : 'Partie italienne', pgn: '1. e4 c5 2. Nf3 d6 *', ...extra,
  };
}

const SEED_GAMES = JSON.parse(JSON.stringify([
  savedGame(9, { mode: 'bot', inProgress: true, playerResult: undefined, resultLabel: 'En cours', bot: { elo: 1400, playstyle: 'human_balanced' } }),
  ...Array.from({ length: 8 }, (_, i) => savedGame(8 - i, i === 2 ? { accuracy: { white: 84.6, black: 71.2 } } : {})),
]));

async function openApp(context, { settings, games, path = '/' } = {}) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`${app.server.url}/`);
  await page.evaluate(([s, g, keys]) => {
    localStorage.clear();
    if (s) localStorage.setItem(keys[0], JSON.stringify(s));
    if (g) localStorage.setItem(keys[1], JSON.stringify(g));
  }, [settings ?? { serverUrl: app.server.url }, games ?? null, [SETTINGS_KEY, GAMES_KEY]]);
  await page.goto(`${app.server.url}${path}`);
  await page.waitForSelector('.app-header');
  return { page, errors };
}

const stored = (page, key) => page.evaluate((k) => JSON.parse(localStorage.getItem(k) ?? 'null'), key);
const screenOf = (page) => page.getAttribute('.app-shell', 'data-screen');

async function setRange(page, label, value) {
  const input = page.locator('label.slider-row', { hasText: label }).locator('input[type=range]');
  await input.evaluate((el, v) => {
    el.value = String(v);
    el.dispatchEvent(new Event('input', { bubbles: true }));
  }, value);
}

describe('web mirror', () => {
  it('every tab and header button shows its screen; screenshots at 1024, 1400 and 1920 px', async () => {
    const { page, errors } = await openApp(app.browser.context, { games: SEED_GAMES });
    const screens = [
      ['home', '[data-tab=home]'],
      ['analysis', '[data-tab=analysis]'],
      ['games', '[data-tab=games]'],
      ['chesscom_scanner', '[data-tab=chesscom_scanner]'],
      ['settings', 'button[title="Paramètres"]'],
      ['profile', 'button[title="Mon profil"]'],
    ];
    for (const width of [1024, 1400, 1920]) {
      await page.setViewportSize({ width, height: 1000 });
      for (const [id, selector] of screens) {
        await page.click(selector);
        assert.equal(await screenOf(page), id);
        await page.screenshot({ path: `${SHOTS}${id}-${width}.png`, fullPage: true });
      }
    }
    await page.click('[data-tab=home]');
    assert.match(await page.textContent('.greeting'), /^Bonjour Joueur, on joue \?$/);
    // The game in progress first, then four recent games, and the whole count.
    assert.equal(await page.locator('.home-block').first().locator('.game-card').count(), 1);
    assert.ok(await page.locator('text=Partie en cours').isVisible());
    assert.ok(await page.locator(`button:has-text("Tout voir (${SEED_GAMES.length})")`).isVisible());
    // "Jouer" stays lit during a bot game.
    await page.click('button:has-text("Noirs")');
    assert.equal(await screenOf(page), 'bot_match');
    assert.equal(await page.getAttribute('[data-board-frame]', 'data-orientation'), 'black');
    assert.match(await page.getAttribute('[data-tab=home]', 'class'), /active/);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('each setting survives a reload', async () => {
    const { page, errors } = await openApp(app.browser.context);
    await page.click('button[title="Paramètres"]');
    await page.click('.theme-button[data-theme=slate]');
    for (const label of ['Coordonnées (a-h, 1-8)', 'Montrer les coups possibles', 'Surligner le dernier coup', "Flèche du meilleur coup pendant l'analyse libre"]) {
      await page.locator('label.switch-row', { hasText: label }).locator('input').click();
    }
    await setRange(page, 'Animation des pièces', 0);
    assert.match(await page.textContent('label.slider-row'), /Animation des pièces : aucune/);
    await page.locator('label.choice-row', { hasText: 'Notation des coups' }).locator('select').selectOption('en');

    await page.click('[role=tab]:has-text("Partie")');
    await setRange(page, 'Force du bot par défaut', 2300);
    await page.locator('label.choice-row', { hasText: 'Style du bot par défaut' }).locator('select').selectOption({ index: 2 });
    const style = await page.locator('label.choice-row', { hasText: 'Style du bot par défaut' }).locator('select').inputValue();
    await page.locator('label.choice-row', { hasText: 'Cadence contre un bot' }).locator('select').selectOption('3');
    await page.locator('label.choice-row', { hasText: 'Vitesse de réponse du bot' }).locator('select').selectOption('1600');
    for (const label of ["Barre d'évaluation pendant la partie", 'Le bot commente ses coups', 'Promotion automatique en dame', "Confirmer avant d'abandonner"]) {
      await page.locator('label.switch-row', { hasText: label }).locator('input').click();
    }

    await page.click('[role=tab]:has-text("Son")');
    await page.locator('label.switch-row', { hasText: 'Sons activés' }).locator('input').click();
    await setRange(page, 'Volume', 0.35);
    assert.match(await page.locator('label.slider-row', { hasText: 'Volume' }).textContent(), /Volume : 35 %/);

    await page.click('[role=tab]:has-text("Coach IA")');
    const serverField = page.locator('label.column', { hasText: 'Serveur Pawnforge' }).locator('input');
    // A half-typed address is never adopted.
    await serverField.fill('http://127.0.0.');
    await serverField.press('Enter');
    assert.equal((await stored(page, SETTINGS_KEY)).serverUrl, app.server.url);
    await serverField.fill(`${app.server.url}/`);
    await serverField.press('Enter');
    await page.locator('label.choice-row', { hasText: 'Qui répond' }).locator('select').selectOption('byok_cloud');
    await page.locator('label.column', { hasText: 'Modèle' }).locator('input').fill('llama-3.1-8b');
    await page.locator('label.column', { hasText: "Adresse de l'API" }).locator('input').fill('https://api.groq.com/openai/v1');
    await page.locator('label.column', { hasText: "Adresse de l'API" }).locator('input').press('Tab');
    await page.locator('input[type=password]').fill('sk-secret');

    await page.click('[data-tab=home]');
    await page.locator('.time-grid button', { hasText: 'Rapide 10+0' }).click();
    await page.click('button[title="Mon profil"]');
    await page.locator('label.column', { hasText: 'Pseudo' }).locator('input').fill('Zoé');
    await page.click('.avatar-choice[title="Fusée"]');
    await page.click('.color-choice[title="Violet"]');
    await page.locator('label.column', { hasText: 'Présentation' }).locator('input').fill('Joueuse de club');
    await page.locator('label.column', { hasText: 'Ouverture préférée' }).locator('input').fill('Sicilienne');

    const expected = {
      boardTheme: 'slate', coordinates: false, showDests: false, highlightLastMove: false, showEngineArrows: false, animationMs: 0, notation: 'en',
      botElo: 2300, botPlaystyle: style, botTimeIdx: 3, botDelayMs: 1600, showEvalInMatch: false, showBotChat: false, autoQueen: true, confirmResign: false,
      muted: true, volume: 0.35, serverUrl: `${app.server.url}/`, aiMode: 'byok_cloud', byokModel: 'llama-3.1-8b', byokBaseUrl: 'https://api.groq.com/openai/v1',
      mpTimeIdx: 4, name: 'Zoé', avatar: 'rocket', avatarColor: 'violet', bio: 'Joueuse de club', favoriteOpening: 'Sicilienne',
    };
    await page.reload();
    await page.waitForSelector('.app-header');
    const after = await stored(page, SETTINGS_KEY);
    for (const [field, value] of Object.entries(expected)) assert.deepEqual(after[field], value, field);
    assert.equal(JSON.stringify(after).includes('sk-secret'), false);
    // What the screens show after the reload.
    assert.equal(await page.getAttribute('button[data-sound-toggle]', 'title'), 'Activer les sons');
    assert.match(await page.textContent('.greeting'), /Bonjour Zoé/);
    assert.equal(await page.getAttribute('.avatar-button .avatar-badge', 'data-avatar'), 'rocket');
    await page.click('button[title="Paramètres"]');
    await page.click('[role=tab]:has-text("Coach IA")');
    assert.equal(await page.locator('input[type=password]').inputValue(), '');
    // Emptying the address goes back to the default at once.
    await page.locator('label.column', { hasText: 'Serveur Pawnforge' }).locator('input').fill('');
    assert.equal((await stored(page, SETTINGS_KEY)).serverUrl, null);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('a downloaded backup restores into an empty profile with nothing lost; a broken file changes nothing', async () => {
    const settings = { serverUrl: app.server.url, name: 'Zoé', botElo: 1900, avatar: 'cat', futureField: { kept: true } };
    const { page } = await openApp(app.browser.context, { settings, games: SEED_GAMES });
    await page.click('button[title="Paramètres"]');
    await page.click('[role=tab]:has-text("Données")');
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('button:has-text("Télécharger ma sauvegarde")')]);
    assert.match(download.suggestedFilename(), /^pawnforge-sauvegarde-\d{4}-\d{2}-\d{2}\.json$/);
    const file = await download.path();
    assert.equal(await page.textContent('[data-settings-message]'), 'Sauvegarde téléchargée.');
    const backup = JSON.parse(readFileSync(file, 'utf8'));
    assert.deepEqual(Object.keys(backup), ['app', 'settings', 'games']);
    // The file holds the stored settings over the defaults and every game.
    for (const [field, value] of Object.entries(settings)) assert.deepEqual(backup.settings[field], value, field);
    assert.deepEqual(backup.games, SEED_GAMES);
    await page.close();

    // A new browser profile: nothing stored.
    const empty = await launchChromium();
    try {
      const fresh = await empty.context.newPage();
      await fresh.goto(`${app.server.url}/`);
      await fresh.waitForSelector('.app-header');
      await fresh.click('button[title="Paramètres"]');
      await fresh.click('[role=tab]:has-text("Données")');
      await fresh.setInputFiles('input[data-backup-file]', { name: 'cassé.json', mimeType: 'application/json', buffer: Buffer.from('{"app":"pawnforge","games":[{"id":"x"}]}') });
      assert.match(await fresh.textContent('[data-settings-message]'), /partie n° 1 .*« pgn »/);
      assert.equal(await stored(fresh, GAMES_KEY), null);
      await fresh.setInputFiles('input[data-backup-file]', file);
      await fresh.waitForSelector(`[data-settings-message]:has-text("Sauvegarde restaurée (${SEED_GAMES.length} parties).")`);
      assert.deepEqual(await stored(fresh, SETTINGS_KEY), backup.settings);
      assert.deepEqual(await stored(fresh, GAMES_KEY), SEED_GAMES);
      await fresh.reload();
      await fresh.waitForSelector('.app-header');
      assert.match(await fresh.textContent('.greeting'), /Bonjour Zoé/);
      await fresh.click('[data-tab=games]');
      assert.equal(await fresh.textContent('.games-screen h1'), `Mes parties (${SEED_GAMES.length})`);
    } finally {
      await empty.close();
    }
  });

  it('a game is deleted only after "Supprimer cette partie ?" is confirmed', async () => {
    const { page, errors } = await openApp(app.browser.context, { games: SEED_GAMES });
    await page.click('[data-tab=games]');
    const victim = SEED_GAMES[3].id;
    const questions = [];
    page.once('dialog', (dialog) => {
      questions.push(dialog.message());
      void dialog.dismiss();
    });
    await page.click(`[data-game-id="${victim}"] button[title="Supprimer cette partie"]`);
    assert.equal((await stored(page, GAMES_KEY)).length, SEED_GAMES.length);
    page.once('dialog', (dialog) => {
      questions.push(dialog.message());
      void dialog.accept();
    });
    await page.click(`[data-game-id="${victim}"] button[title="Supprimer cette partie"]`);
    await page.waitForSelector(`[data-game-id="${victim}"]`, { state: 'detached' });
    assert.deepEqual(questions, ['Supprimer cette partie ?', 'Supprimer cette partie ?']);
    const left = await stored(page, GAMES_KEY);
    assert.equal(left.length, SEED_GAMES.length - 1);
    assert.equal(left.some((g) => g.id === victim), false);
    await page.reload();
    await page.click('[data-tab=games]');
    assert.equal(await page.textContent('.games-screen h1'), `Mes parties (${SEED_GAMES.length - 1})`);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('a ?room= address opens the room; a tab press drops the query', async () => {
    const { page } = await openApp(app.browser.context, { path: '/?room=pf-4821' });
    assert.equal(await screenOf(page), 'multiplayer_match');
    assert.equal(await page.getAttribute('[data-room-code]', 'data-room-code'), 'PF-4821');
    await page.click('[data-tab=analysis]');
    assert.equal(new URL(page.url()).search, '');
    await page.close();
  });

  it('"Hors-ligne" goes once the server answers, comes back when it stops, goes again when it is back', async () => {
    const { page } = await openApp(app.browser.context);
    await page.waitForSelector('[data-offline]', { state: 'detached', timeout: 20000 });
    await app.server.stop();
    await page.waitForSelector('[data-offline]', { timeout: 20000 });
    assert.equal((await page.textContent('[data-offline]')).trim(), 'Hors-ligne');
    await page.screenshot({ path: `${SHOTS}offline-1400.png` });
    await app.server.start();
    await page.waitForSelector('[data-offline]', { state: 'detached', timeout: 20000 });
    await page.close();
  });
});
