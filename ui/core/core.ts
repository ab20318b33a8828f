// The chess core (C++ compiled to WebAssembly). The page never re-implements a rule or reads a
// record's shape itself: it loads this module once and calls it through `core()`, typed by the
// module's one description in ./types.
import type { CoreFailure, OrFailure, PawnforgeCore } from './types';

let loaded: PawnforgeCore | null = null;
let loading: Promise<PawnforgeCore> | null = null;

/** Loads the module served beside the page (build/web/pawnforge_core.mjs); once per page. */
export function loadCore(): Promise<PawnforgeCore> {
  if (loaded) return Promise.resolve(loaded);
  loading ??= (async () => {
    const url = new URL('/pawnforge_core.mjs', globalThis.location.href).href;
    const { default: createPawnforgeCore } = await import(/* @vite-ignore */ url);
    return useCore(await createPawnforgeCore());
  })();
  return loading;
}

/** Installs an already created module (the node tests create it from the .wasm on disk). */
export function useCore(module: PawnforgeCore): PawnforgeCore {
  loaded = module;
  return module;
}

/** The loaded module; the page's start-up loads it before anything calls this. */
export function core(): PawnforgeCore {
  if (!loaded) throw new Error('Module du moteur de règles non chargé');
  return loaded;
}

export function isFailure(value: unknown): value is CoreFailure {
  return typeof value === 'object' && value !== null && typeof (value as CoreFailure).error === 'string';
}

/** The value, or a thrown Error carrying the core's French message. */
export function unwrap<T>(value: OrFailure<T>): T {
  if (isFailure(value)) throw new Error(value.error);
  return value;
}
