// Loads the built module under node (tests, benchmarks), handing it the .wasm bytes read from
// disk: the module is built for the web, where it would fetch them.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const webDir = fileURLToPath(new URL('../build/web/', import.meta.url));

export async function loadCore() {
  const { default: createPawnforgeCore } = await import(`${webDir}pawnforge_core.mjs`);
  return createPawnforgeCore({ wasmBinary: readFileSync(`${webDir}pawnforge_core.wasm`) });
}

/** Runs `body` with a tree of `core` (on `fen`, or the initial position), deleted afterwards. */
export function withTree(core, fen, body) {
  const tree = fen === undefined ? new core.GameTree() : core.GameTree.create(fen);
  try {
    body(tree);
  } finally {
    tree.delete();
  }
}
