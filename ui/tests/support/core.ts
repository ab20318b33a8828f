// The real chess core for the page tests: the module built into build/web/, given its .wasm
// bytes from disk (it is built for the web, where it would fetch them).
import { readFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { vi } from 'vitest';
import { useCore } from '../../core/core';
import type { PawnforgeCore } from '../../core/types';

// Paths, not URL objects: under jsdom the global URL is the DOM's, which node's helpers refuse.
const webDir = `${resolve(dirname(fileURLToPath(import.meta.url)), '../../../build/web')}/`;
let created: Promise<PawnforgeCore> | null = null;

export function loadRealCore(): Promise<PawnforgeCore> {
  created ??= (async () => {
    const { default: createPawnforgeCore } = await import(/* @vite-ignore */ pathToFileURL(`${webDir}pawnforge_core.mjs`).href);
    return createPawnforgeCore({ wasmBinary: readFileSync(`${webDir}pawnforge_core.wasm`) }) as Promise<PawnforgeCore>;
  })();
  return created;
}

/** Loads the core and installs it in the (freshly imported) page modules. */
export async function installRealCore(): Promise<PawnforgeCore> {
  const module = await loadRealCore();
  const { useCore: install } = (await import('../../core/core')) as { useCore: typeof useCore };
  return install(module);
}

/** The page as it starts: its modules imported anew, the real core installed, the store preloaded. */
export async function startFreshPage(): Promise<void> {
  vi.resetModules();
  await installRealCore();
  await (await import('../../bridge/storage')).preloadStore();
}
