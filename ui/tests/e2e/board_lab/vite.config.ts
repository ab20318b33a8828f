// A test-only page (never in the product bundle): the board screen layout around one game, set
// up from the address's query, for the browser and desktop-window checks of the board.
import { defineConfig } from 'vite';
import { fileURLToPath } from 'node:url';

const here = (path: string) => fileURLToPath(new URL(path, import.meta.url));

export default defineConfig({
  root: here('.'),
  base: './',
  publicDir: false,
  define: { __PAWNFORGE_SERVER_URL__: JSON.stringify('http://127.0.0.1:4100') },
  esbuild: { jsx: 'automatic', jsxImportSource: 'preact' },
  build: {
    outDir: here('../../../../build/board-lab'),
    emptyOutDir: true,
    target: 'es2022',
    modulePreload: false,
    assetsInlineLimit: 0,
  },
});
