// Driving the board lab page like a player: square centres from the board's box and orientation,
// drags and clicks with the real mouse, and what the board and the lab recorded.

export async function openLab(context, baseUrl, query = {}) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  const search = new URLSearchParams(query).toString();
  await page.goto(`${baseUrl}/index.html${search ? `?${search}` : ''}`);
  await page.waitForFunction(() => window.__boardLab?.ready === true);
  // The widget draws its pieces on the next frame.
  await page.waitForFunction(() => document.querySelectorAll('cg-board piece:not(.ghost)').length > 0);
  return { page, errors };
}

export async function squareCentre(page, square) {
  const box = await page.locator('.board-view').boundingBox();
  const orientation = await page.locator('.board-view').getAttribute('data-orientation');
  const file = square.charCodeAt(0) - 97;
  const rank = Number(square[1]) - 1;
  const column = orientation === 'white' ? file : 7 - file;
  const row = orientation === 'white' ? 7 - rank : rank;
  const side = box.width / 8;
  return { x: box.x + side * (column + 0.5), y: box.y + side * (row + 0.5) };
}

export async function drag(page, from, to) {
  const a = await squareCentre(page, from);
  const b = await squareCentre(page, to);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move((a.x + b.x) / 2, (a.y + b.y) / 2, { steps: 4 });
  await page.mouse.move(b.x, b.y, { steps: 4 });
  await page.mouse.up();
}

export async function clickMove(page, from, to) {
  const a = await squareCentre(page, from);
  const b = await squareCentre(page, to);
  await page.mouse.click(a.x, a.y);
  await page.mouse.click(b.x, b.y);
}

export function lab(page) {
  return page.evaluate(() => JSON.parse(JSON.stringify(window.__boardLab)));
}

/** Piece names by square as the widget draws them ("e4": "white pawn"). */
export function pieces(page) {
  return page.evaluate(() => {
    const out = {};
    for (const piece of document.querySelectorAll('cg-board piece')) {
      if (piece.classList.contains('ghost') || piece.classList.contains('fading')) continue;
      out[piece.cgKey] = piece.className.replace(/\b(anim|dragging)\b/g, '').trim();
    }
    return out;
  });
}

/** Waits until the widget draws the given FEN placement prefix (after any animation). */
export async function waitForBoard(page, fenStart) {
  await page.waitForFunction((prefix) => {
    const letters = { pawn: 'p', knight: 'n', bishop: 'b', rook: 'r', queen: 'q', king: 'k' };
    const grid = Array.from({ length: 8 }, () => Array(8).fill(''));
    for (const piece of document.querySelectorAll('cg-board piece')) {
      if (piece.classList.contains('ghost') || piece.classList.contains('fading') || piece.classList.contains('anim')) continue;
      const [color, role] = [piece.classList.contains('white') ? 'white' : 'black', Object.keys(letters).find((r) => piece.classList.contains(r))];
      const key = piece.cgKey;
      const letter = letters[role];
      grid[8 - Number(key[1])][key.charCodeAt(0) - 97] = color === 'white' ? letter.toUpperCase() : letter;
    }
    const placement = grid.map((row) => row.map((c) => c || '1').join('').replace(/1+/g, (ones) => String(ones.length))).join('/');
    return placement.startsWith(prefix) && !document.querySelector('cg-board piece.anim');
  }, fenStart);
  // The widget reports a move on a 1 ms timer after drawing it; a later timer runs after it.
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 10)));
}
