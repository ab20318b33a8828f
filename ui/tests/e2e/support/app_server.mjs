// The real Pawnforge server serving the built web mirror (build/web); its port stays the same
// across a stop and a start, so the page sees its server go away and come back.
import { ROOT, startPawnforgeServer } from './pawnforge_server.mjs';

export const WEB_DIR = `${ROOT}build/web`;

export function startAppServer(extraArgs = []) {
  return startPawnforgeServer(WEB_DIR, [`${WEB_DIR}/index.html`, `${WEB_DIR}/pawnforge_core.mjs`], 'make native wasm ui', extraArgs);
}
