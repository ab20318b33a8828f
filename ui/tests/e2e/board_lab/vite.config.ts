// A test-only page (never in the product bundle): the board screen layout around one game, set
// up from the address's query, for the browser and desktop-window checks of the board.
import { defineConfig, type Plugin } from 'vite';
import { copyFileSync, existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { pawnforgeVersion } from '../../../build_version';

const here = (path: string) => fileURLToPath(new URL(path, import.meta.url));

// The chess core's module beside the lab, as beside the product page (the server serves one folder).
function copyCore(): Plugin {
  return {
    name: 'board-lab-core',
    apply: 'build',
    writeBundle(options) {
      for (const file of ['pawnforge_core.mjs', 'pawnforge_core.wasm']) {
        const source = here(`../../../../build/web/${file}`);
        if (options.dir && existsSync(source)) copyFileSync(source, `${options.dir}/${file}`);
      }
    },
  };
}

export default defineConfig({
  root: here('.'),
  base: './',
  publicDir: false,
  plugins: [copyCore()],
  define: {
    __PAWNFORGE_SERVER_URL__: JSON.stringify('http://127.0.0.1:4100'),
    __PAWNFORGE_VERSION__: JSON.stringify(pawnforgeVersion()),
  },
  esbuild: { jsx: 'automatic', jsxImportSource: 'preact' },
  build: {
    outDir: here('../../../../build/board-lab'),
    emptyOutDir: true,
    target: 'es2022',
    modulePreload: false,
    assetsInlineLimit: 0,
  },
});
