// Online rooms in Chromium against the real Pawnforge server: two players in separate browser
// contexts play a whole game through a code (one types it in lower case, the other's friend
// comes through the link and watches), the server is restarted mid-game and both come back to
// the same moves, the result and the library entry; screenshots in build/test-output/rooms/.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { createServer, connect } from 'node:net';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { CHROMIUM } from './support/browser.mjs';
import { startAppServer } from './support/app_server.mjs';
import { clickMove } from './support/board_page.mjs';

const SHOTS = fileURLToPath(new URL('../../../build/test-output/rooms/', import.meta.url));
const SETTINGS = { animationMs: 0, confirmResign: false };
let server;
let browser;

before(async () => {
  mkdirSync(SHOTS, { recursive: true });
  server = await startAppServer();
  browser = await chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

/**
 * A player's own way to the server: a loopback TCP relay that can be cut (every connection
 * dropped, new ones refused) and restored, as a network going away and coming back.
 */
async function cuttableLine(targetPort) {
  const open = new Set();
  let cut = false;
  const relay = createServer((inbound) => {
    if (cut) return inbound.destroy();
    const outbound = connect(targetPort, '127.0.0.1');
    open.add(inbound).add(outbound);
    inbound.pipe(outbound).pipe(inbound);
    const drop = () => {
      inbound.destroy();
      outbound.destroy();
      open.delete(inbound);
      open.delete(outbound);
    };
    inbound.on('error', drop).on('close', drop);
    outbound.on('error', drop).on('close', drop);
  });
  await new Promise((resolve) => relay.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${relay.address().port}`,
    cut() {
      cut = true;
      for (const socket of open) socket.destroy();
    },
    restore() {
      cut = false;
    },
    close: () => new Promise((resolve) => relay.close(resolve)),
  };
}

/** A player in a browser context of its own (its own client id and library). */
async function player(name, path = '/', serverUrl = null) {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`${server.url}/`);
  await page.evaluate((s) => localStorage.setItem('pawnforge_settings_v1', JSON.stringify(s)), { ...SETTINGS, name, serverUrl: serverUrl ?? server.url });
  await page.goto(`${server.url}${path}`);
  await page.waitForSelector('.app-header');
  return { page, context, errors };
}

const orientationOf = (page) => page.getAttribute('.board-view', 'data-orientation');

async function waitForFen(page, fenStart) {
  await page.waitForFunction((start) => (document.querySelector('[data-board-frame]')?.getAttribute('data-fen') ?? '').startsWith(start), fenStart, { timeout: 20000 });
}

describe('online rooms', () => {
  it('two players play to checkmate through a code, a third watches through the link, the server restarts mid-game', async () => {
    const alice = await player('Alice');
    await alice.page.locator('button', { hasText: 'Créer une salle' }).click();
    await alice.page.waitForSelector('[data-room-code-text]');
    const code = (await alice.page.textContent('[data-room-code-text]')).trim();
    assert.match(code, /^PF-[A-HJKMNP-Z2-9]{6}$/);
    // The move list belongs to the room panel, under the hint.
    assert.equal(await alice.page.textContent('[data-board-panel=multiplayer_match] .room-hint + .room-moves .move-list-empty'), 'En attente de ton ami...');

    const bob = await player('Bob');
    await bob.page.fill('input[placeholder="Code reçu (PF-4821)"]', `  ${code.toLowerCase()} `);
    await bob.page.press('input[placeholder="Code reçu (PF-4821)"]', 'Enter');
    await bob.page.waitForSelector('[data-room-code-text]');
    await alice.page.waitForSelector('[data-room-resign]');

    const carol = await player('Carol', `/?room=${code}`);
    await carol.page.waitForSelector('[data-room-code-text]');
    assert.equal(await carol.page.locator('[data-room-resign]').count(), 0);

    const aliceSide = await orientationOf(alice.page);
    assert.notEqual(aliceSide, await orientationOf(bob.page));
    const white = aliceSide === 'white' ? alice : bob;
    const black = aliceSide === 'white' ? bob : alice;
    await alice.page.screenshot({ path: `${SHOTS}room-start.png` });

    await clickMove(white.page, 'f2', 'f3');
    await waitForFen(black.page, 'rnbqkbnr/pppppppp/8/8/8/5P2/');
    await clickMove(black.page, 'e7', 'e5');
    await waitForFen(white.page, 'rnbqkbnr/pppp1ppp/8/4p3/8/5P2/');

    // The server goes away and comes back: both players rejoin their seats by themselves.
    await server.stop();
    await white.page.waitForSelector('[data-room-error]', { timeout: 10000 });
    assert.equal(await white.page.textContent('[data-room-error]'), 'Connexion perdue, reconnexion...');
    await server.start();
    await white.page.waitForSelector('[data-room-error]', { state: 'detached', timeout: 20000 });
    await black.page.waitForSelector('[data-room-error]', { state: 'detached', timeout: 20000 });
    assert.equal(await orientationOf(white.page), 'white');

    await clickMove(white.page, 'g2', 'g4');
    await waitForFen(black.page, 'rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/');
    await clickMove(black.page, 'd8', 'h4');
    for (const { page } of [alice, bob, carol]) {
      await page.waitForSelector('[data-room-result]', { timeout: 20000 });
      assert.equal(await page.textContent('[data-room-result]'), 'Victoire des Noirs (échec et mat)');
    }
    assert.equal(await carol.page.locator('[data-room-rematch]').count(), 0);
    await black.page.screenshot({ path: `${SHOTS}room-checkmate.png` });
    await carol.page.screenshot({ path: `${SHOTS}room-spectator.png` });

    const saved = await black.page.evaluate(() => JSON.parse(localStorage.getItem('pawnforge_saved_games_v1') ?? '[]'));
    const entry = saved.find((g) => g.id.startsWith('mp_'));
    assert.ok(entry, 'the online game is in the library');
    assert.equal(entry.resultLabel, 'échec et mat');
    assert.equal(entry.playerResult, 'win');
    const watched = await carol.page.evaluate(() => JSON.parse(localStorage.getItem('pawnforge_saved_games_v1') ?? '[]'));
    assert.equal(watched.some((g) => g.id.startsWith('mp_')), false);
    // The spectator has no library entry: "Voir le bilan" opens the moves themselves.
    await carol.page.click('[data-room-review]');
    await carol.page.waitForSelector('.app-shell[data-screen="analysis"]');

    // A rematch: the first vote waits, the second starts a new game with the colours swapped.
    await white.page.click('[data-room-rematch]');
    await white.page.waitForSelector('[data-room-rematch]:has-text("En attente de l\'adversaire (1/2)")');
    await black.page.waitForSelector('[data-room-rematch]:has-text("Accepter la revanche")');
    await black.page.click('[data-room-rematch]');
    await black.page.waitForSelector('[data-room-resign]');
    assert.equal(await orientationOf(black.page), 'white');
    await black.page.screenshot({ path: `${SHOTS}room-rematch.png` });

    for (const p of [alice, bob, carol]) {
      assert.deepEqual(p.errors, []);
      await p.context.close();
    }
  });

  it('a player whose network is cut comes back to the seat once it is restored', async () => {
    const alice = await player('Alice');
    await alice.page.locator('button', { hasText: 'Créer une salle' }).click();
    await alice.page.waitForSelector('[data-room-code-text]');
    const code = (await alice.page.textContent('[data-room-code-text]')).trim();
    const line = await cuttableLine(new URL(server.url).port);
    const bob = await player('Bob', `/?room=${code}`, line.url);
    await bob.page.waitForSelector('[data-room-resign]');
    const bobSide = await orientationOf(bob.page);

    line.cut();
    await bob.page.waitForSelector('[data-room-error]', { timeout: 20000 });
    assert.equal(await bob.page.textContent('[data-room-error]'), 'Connexion perdue, reconnexion...');
    await bob.page.screenshot({ path: `${SHOTS}room-network-cut.png` });
    line.restore();
    await bob.page.waitForSelector('[data-room-error]', { state: 'detached', timeout: 20000 });
    assert.equal(await orientationOf(bob.page), bobSide);
    assert.equal(await bob.page.locator('[data-room-resign]').count(), 1);
    for (const p of [alice, bob]) {
      assert.deepEqual(p.errors, []);
      await p.context.close();
    }
    await line.close();
  });
});
