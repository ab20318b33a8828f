// The board in Chromium, driven with the real mouse on the board lab page served by the real
// Pawnforge server (with its Stockfish): drag and click moves, castling both ways, en passant,
// promotion through the chooser and with autoQueen, illegal drops, resizing, arrows, clocks, the
// analysis following the board, and screenshots at two widths.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import { serverAndBrowser } from './support/server_and_browser.mjs';
import { startLabServer } from './support/lab_server.mjs';
import { clickMove, drag, lab, openLab, pieces, waitForBoard } from './support/board_page.mjs';

const SHOTS = fileURLToPath(new URL('../../../build/test-output/board/', import.meta.url));
const session = serverAndBrowser(SHOTS, startLabServer);

async function withLab(query, run) {
  const { page, errors } = await openLab(session.browser.context, session.server.url, query);
  try {
    await run(page);
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
}

describe('moves on the board', () => {
  it('by drag and by click, each played once with its sound; an illegal drop is refused', async () => {
    await withLab({ animationMs: '0' }, async (page) => {
      await drag(page, 'e2', 'e4');
      await waitForBoard(page, 'rnbqkbnr/pppppppp/8/8/4P3');
      await clickMove(page, 'g8', 'f6');
      await waitForBoard(page, 'rnbqkb1r/pppppppp/5n2');
      // A white pawn cannot go three squares, nor may White move twice.
      await drag(page, 'd2', 'd5');
      await drag(page, 'f6', 'e4');
      await page.waitForTimeout(200);
      const record = await lab(page);
      assert.deepEqual(record.moves, ['e2e4', 'g8f6']);
      assert.deepEqual(record.played, ['e2e4', 'g8f6']);
      assert.deepEqual(record.sounds, ['playMove', 'playMove']);
      const shown = await pieces(page);
      assert.equal(shown.d2, 'white pawn');
      assert.equal(shown.d5, undefined);
      assert.equal(shown.f6, 'black knight');
      // The last move is highlighted.
      assert.equal(await page.locator('cg-board square.last-move').count(), 2);
    });
  });

  it('castles both ways: king to its target square, and king onto the rook', async () => {
    await withLab({ fen: 'r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1', animationMs: '0' }, async (page) => {
      await drag(page, 'e1', 'g1');
      await waitForBoard(page, 'r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R4RK1');
      await drag(page, 'e8', 'a8');
      await waitForBoard(page, '2kr3r/');
      const record = await lab(page);
      assert.deepEqual(record.moves, ['e1g1', 'e8a8']);
      assert.deepEqual(record.sounds, ['playCastle', 'playCastle']);
      const shown = await pieces(page);
      assert.deepEqual([shown.g1, shown.f1, shown.c8, shown.d8], ['white king', 'white rook', 'black king', 'black rook']);
    });
  });

  it('takes en passant', async () => {
    await withLab({ fen: 'rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3', animationMs: '0' }, async (page) => {
      await drag(page, 'e5', 'd6');
      await waitForBoard(page, 'rnbqkbnr/ppp1pppp/3P4/8/');
      const record = await lab(page);
      assert.deepEqual([record.played, record.sounds], [['e5d6'], ['playCapture']]);
      assert.equal((await pieces(page)).d5, undefined);
      assert.match(await page.locator('[data-player-bar="white"] .player-material').textContent(), /^\u265F\uFE0E\+1$/);
    });
  });
});

describe('animation', () => {
  for (const [ms, animated] of [['400', true], ['0', false]]) {
    it(`${animated ? 'slides' : 'jumps'} a piece moved by clicks with animationMs ${ms}`, async () => {
      await withLab({ animationMs: ms }, async (page) => {
        await page.evaluate(() => {
          window.__sawAnimation = false;
          new MutationObserver(() => {
            if (document.querySelector('cg-board piece.anim')) window.__sawAnimation = true;
          }).observe(document.querySelector('cg-board'), { subtree: true, attributes: true, attributeFilter: ['class'] });
        });
        await clickMove(page, 'b1', 'c3');
        await waitForBoard(page, 'rnbqkbnr/pppppppp/8/8/8/2N5');
        assert.equal(await page.evaluate(() => window.__sawAnimation), animated);
      });
    });
  }
});

describe('promotion', () => {
  const fen = '4k3/P7/8/8/8/8/8/4K3 w - - 0 1';

  it('opens the chooser; dismissing it sends nothing and puts the pawn back; picking Cavalier sends "n"', async () => {
    await withLab({ fen, animationMs: '0' }, async (page) => {
      await drag(page, 'a7', 'a8');
      const chooser = page.locator('[data-promotion-chooser]');
      await chooser.waitFor();
      assert.equal(await page.locator('.promotion-title').textContent(), 'Choisir la pièce de promotion');
      assert.deepEqual(await page.locator('.promotion-label').allTextContents(), ['Dame', 'Cavalier', 'Tour', 'Fou']);
      assert.deepEqual(await page.locator('.promotion-glyph').allTextContents(), ['\u2655\uFE0E', '\u2658\uFE0E', '\u2656\uFE0E', '\u2657\uFE0E']);
      await page.screenshot({ path: `${SHOTS}promotion-chooser.png` });
      // A click on the layer outside the card.
      const box = await chooser.boundingBox();
      await page.mouse.click(box.x + 8, box.y + 8);
      await chooser.waitFor({ state: 'detached' });
      await page.waitForFunction(() => Array.from(document.querySelectorAll('cg-board piece')).some((p) => p.cgKey === 'a7'));
      assert.equal((await pieces(page)).a7, 'white pawn');
      assert.deepEqual((await lab(page)).moves, []);

      await drag(page, 'a7', 'a8');
      await page.locator('[data-promotion="n"]').click();
      await waitForBoard(page, 'N3k3/');
      const record = await lab(page);
      assert.deepEqual([record.moves, record.played], [['a7a8n'], ['a7a8n']]);
      assert.equal((await pieces(page)).a8, 'white knight');
    });
  });

  it('promotes to a queen at once with autoQueen', async () => {
    await withLab({ fen, autoQueen: '1', animationMs: '0' }, async (page) => {
      await drag(page, 'a7', 'a8');
      await waitForBoard(page, 'Q3k3/');
      assert.equal(await page.locator('[data-promotion-chooser]').count(), 0);
      // Queen on a8 gives check along the eighth rank.
      assert.deepEqual([(await lab(page)).moves, (await lab(page)).sounds], [['a7a8q'], ['playCheck']]);
      assert.equal(await page.locator('cg-board square.check').count(), 1);
    });
  });
});

describe('the board on the page', () => {
  it('follows the window size, keeps drag-and-drop aligned, and draws arrows and circles', async () => {
    await withLab({ shapes: 'e2-e4:green,d7-d5:red,f3:yellow', animationMs: '150' }, async (page) => {
      const side = () => page.locator('.board-view').evaluate((el) => el.getBoundingClientRect().width);
      assert.equal(await side(), 608); // 900 − 290, down to a multiple of 8
      assert.equal(await page.locator('svg.cg-shapes line').count(), 2);
      assert.equal(await page.locator('svg.cg-shapes circle').count(), 1);
      const strokes = await page.locator('svg.cg-shapes line').evaluateAll((lines) => lines.map((l) => l.getAttribute('stroke')));
      assert.deepEqual(strokes.sort(), ['#15781B', '#882020'].sort());

      await page.setViewportSize({ width: 800, height: 1000 });
      await page.waitForFunction(() => document.querySelector('.board-view').getBoundingClientRect().width === 688);
      await page.waitForFunction(() => document.querySelector('cg-container').getBoundingClientRect().width === 688);
      await drag(page, 'g1', 'f3');
      await waitForBoard(page, 'rnbqkbnr/pppppppp/8/8/8/5N2');
      assert.deepEqual((await lab(page)).moves, ['g1f3']);
    });
  });

  it('shows a running clock counting down and turning red under 20 seconds', async () => {
    await withLab({ clockMs: '20900' }, async (page) => {
      const clock = page.locator('[data-player-bar="white"] .match-clock');
      assert.equal(await clock.getAttribute('data-clock-tone'), 'running');
      assert.match(await clock.textContent(), /^00:20$/);
      await page.waitForFunction(() => document.querySelector('[data-player-bar="white"] .match-clock')?.getAttribute('data-clock-tone') === 'critical');
      assert.match(await clock.textContent(), /^0:1\d\.\d$/);
      const colour = await clock.evaluate((el) => getComputedStyle(el).color);
      const background = await clock.evaluate((el) => getComputedStyle(el).backgroundColor);
      assert.equal(colour, 'rgb(255, 255, 255)');
      assert.match(background, /^rgb\((220, 38, 38|185, 28, 28|\d+, \d+, \d+)\)$/);
      const [r, g] = background.match(/\d+/g).map(Number);
      assert.ok(r > 150 && g < 60, `clock background ${background}`);
      // The other side's clock is stopped and grey.
      assert.equal(await page.locator('[data-player-bar="black"] .match-clock').getAttribute('data-clock-tone'), 'stopped');
    });
  });

  it('analyses the shown position with the engine and follows the moves', async () => {
    await withLab({ analyse: '1', animationMs: '0' }, async (page) => {
      await page.waitForFunction(() => window.__boardLab.analysed.length === 1, null, { timeout: 60000 });
      await drag(page, 'e2', 'e4');
      await page.waitForFunction(() => window.__boardLab.analysed.some((fen) => fen.startsWith('rnbqkbnr/pppppppp/8/8/4P3')), null, { timeout: 60000 });
      const label = await page.locator('[data-eval-label]').getAttribute('data-eval-label');
      assert.match(label, /^[+-]\d+\.\d$/);
    });
  });

  for (const [width, height] of [[1400, 900], [700, 1100]]) {
    it(`has no layout jump when moves and clocks change (${width} px wide), screenshot`, async () => {
      const { page, errors } = await openLab(session.browser.context, session.server.url, {
        fen: 'r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4',
        shapes: 'h5-f7:green,f6:red',
        clockMs: '184000',
        speech: 'Je réfléchis...',
      });
      await page.setViewportSize({ width, height });
      await page.waitForFunction((w) => document.documentElement.clientWidth === w, width);
      // The page hears of the new size at the next frame's resize step: measure after it.
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      const boxes = () => page.evaluate(() => ['.board-view', '[data-player-bar="white"]', '[data-player-bar="black"]'].map((s) => {
        const r = document.querySelector(s).getBoundingClientRect();
        return [Math.round(r.x), Math.round(r.y), Math.round(r.width), Math.round(r.height)];
      }));
      const before = await boxes();
      await drag(page, 'h5', 'f7');
      await waitForBoard(page, 'r1bqkb1r/pppp1Qpp');
      assert.deepEqual(await boxes(), before);
      assert.deepEqual((await lab(page)).sounds, ['playGameEnd']);
      await page.screenshot({ path: `${SHOTS}board-${width}.png`, fullPage: true });
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});
