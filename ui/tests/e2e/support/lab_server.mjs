// The real Pawnforge server serving the board lab bundle, built with the chess core's module
// beside it.
import { ROOT, startPawnforgeServer } from './pawnforge_server.mjs';

export const LAB_DIR = `${ROOT}build/board-lab`;

export function startLabServer() {
  const files = ['index.html', 'pawnforge_core.mjs', 'pawnforge_core.wasm'].map((file) => `${LAB_DIR}/${file}`);
  return startPawnforgeServer(LAB_DIR, files, 'make wasm ui');
}
