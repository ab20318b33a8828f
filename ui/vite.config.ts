// The page: built from ui/ into build/web/, next to the chess core's module (which this build
// must not delete: the wasm build writes it there).
import { defineConfig, type Plugin } from 'vite';
import { cpSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const here = (path: string) => fileURLToPath(new URL(path, import.meta.url));

// The desktop's default Pawnforge server is a build setting: a release build sets the public
// HTTPS address; development builds talk to the local server.
const desktopServerUrl = process.env.PAWNFORGE_SERVER_URL || 'http://127.0.0.1:4100';

// The icons live in assets/ (the desktop embeds them from there); the web mirror serves only the
// bundle folder, so they are copied beside the page.
function copyIcons(): Plugin {
  return {
    name: 'pawnforge-icons',
    apply: 'build',
    writeBundle(options) {
      if (options.dir) cpSync(here('../assets/icons'), `${options.dir}/icons`, { recursive: true });
    },
  };
}

export default defineConfig(({ command, mode }) => ({
  root: here('.'),
  plugins: [copyIcons()],
  // In development the core's module and the icons are served from the built bundle and assets.
  publicDir: command === 'serve' ? here('../build/web') : false,
  define: {
    __PAWNFORGE_SERVER_URL__: JSON.stringify(desktopServerUrl),
  },
  esbuild: { jsx: 'automatic', jsxImportSource: 'preact' },
  server: { host: '127.0.0.1', port: 4101, strictPort: true },
  build: {
    // The probe build (desktop window check) goes beside the product bundle, never into it.
    outDir: here(mode === 'probe' ? '../build/web-probe' : '../build/web'),
    emptyOutDir: false,
    target: 'es2022',
    cssCodeSplit: false,
    modulePreload: false,
    rollupOptions: {
      output: {
        // Fixed names: the bundle folder is never emptied, so hashed names would pile up.
        entryFileNames: 'assets/app.js',
        chunkFileNames: 'assets/[name].js',
        assetFileNames: (info) => (info.names?.some((n) => n.endsWith('.css')) ? 'assets/app.css' : 'assets/[name][extname]'),
        inlineDynamicImports: true,
      },
    },
  },
  test: {
    root: here('..'),
    include: ['ui/tests/**/*.test.{ts,tsx}'],
    environment: 'node',
    testTimeout: 60000,
  },
}));
