// The desktop page check's bundle (test-only, never in the product): built into build/web-probe/,
// which the check's executable embeds over the product bundle.
import { defineConfig } from 'vite';
import { fileURLToPath } from 'node:url';
import { pawnforgeVersion } from '../../../build_version';

const here = (path: string) => fileURLToPath(new URL(path, import.meta.url));

export default defineConfig({
  root: here('.'),
  publicDir: false,
  define: {
    __PAWNFORGE_SERVER_URL__: JSON.stringify('http://127.0.0.1:4100'),
    __PAWNFORGE_VERSION__: JSON.stringify(pawnforgeVersion()),
  },
  esbuild: { jsx: 'automatic', jsxImportSource: 'preact' },
  build: {
    outDir: here('../../../../build/web-probe'),
    emptyOutDir: true,
    target: 'es2022',
    cssCodeSplit: false,
    modulePreload: false,
    rollupOptions: {
      output: {
        entryFileNames: 'assets/probe.js',
        chunkFileNames: 'assets/[name].js',
        assetFileNames: (info) => (info.names?.some((n) => n.endsWith('.css')) ? 'assets/probe.css' : 'assets/[name][extname]'),
        inlineDynamicImports: true,
      },
    },
  },
});
