// The page: built from ui/ into build/web/, next to the chess core's module (which this build
// must not delete: the wasm build writes it there).
import { defineConfig, type Plugin } from 'vite';
import { cpSync, createReadStream, existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { pawnforgeVersion } from './build_version';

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

// The bundle's names carry a content hash (cached for good by the server); the folder is never
// emptied (the core's module lives there too), so files of earlier builds are removed here, with
// their compressed copies.
function removeStaleAssets(): Plugin {
  return {
    name: 'pawnforge-stale-assets',
    apply: 'build',
    writeBundle(options, bundle) {
      if (!options.dir) return;
      const assets = `${options.dir}/assets`;
      if (!existsSync(assets)) return;
      const current = new Set(Object.keys(bundle).map((name) => name.replace(/^assets\//, '')));
      for (const file of readdirSync(assets)) {
        if (!current.has(file.replace(/\.(br|gz)$/, ''))) rmSync(`${assets}/${file}`, { force: true });
      }
    },
  };
}

// The desktop window checks embed the product page with a test-only probe script beside it: each
// probe folder of ui/tests/desktop/ gets the built page with its script added, in
// build/web-probes/<folder>/, so the checks always load the bundle's current names.
function probePages(): Plugin {
  const probes = here('tests/desktop');
  return {
    name: 'pawnforge-probe-pages',
    apply: 'build',
    writeBundle(options) {
      if (!options.dir || !existsSync(`${options.dir}/index.html`)) return;
      const page = readFileSync(`${options.dir}/index.html`, 'utf8');
      for (const folder of readdirSync(probes).filter((name) => name.endsWith('_probe'))) {
        const scripts = readdirSync(`${probes}/${folder}`).filter((file) => file.endsWith('.js'));
        const out = here(`../build/web-probes/${folder}`);
        rmSync(out, { recursive: true, force: true });
        mkdirSync(out, { recursive: true });
        for (const script of scripts) cpSync(`${probes}/${folder}/${script}`, `${out}/${script}`);
        const tags = scripts.map((script) => `<script type="module" src="/${script}"></script>`).join('');
        writeFileSync(`${out}/index.html`, page.replace('</head>', `${tags}</head>`));
      }
    },
  };
}

// In development the core's module comes from the wasm build and the icons from assets/ (the
// built bundle's own index.html must not shadow the page being developed).
function serveCoreAndIcons(): Plugin {
  const files: Record<string, [string, string]> = {
    '/pawnforge_core.mjs': [here('../build/web/pawnforge_core.mjs'), 'text/javascript'],
    '/pawnforge_core.wasm': [here('../build/web/pawnforge_core.wasm'), 'application/wasm'],
    '/icons/128x128.png': [here('../assets/icons/128x128.png'), 'image/png'],
  };
  return {
    name: 'pawnforge-dev-files',
    apply: 'serve',
    configureServer(server) {
      server.middlewares.use((request, response, next) => {
        const file = files[(request.url ?? '').split('?')[0]];
        if (!file || !existsSync(file[0])) return next();
        response.setHeader('Content-Type', file[1]);
        createReadStream(file[0]).pipe(response);
      });
    },
  };
}

// The board widget hands every callback (the player's move among them) to a 1 ms timer, which
// a busy page fires many milliseconds late: the bot's request then leaves late. A microtask still
// runs after the widget has finished its own update, as the timer meant, without that wait.
function promptBoardCallbacks(): Plugin {
  const deferred = 'setTimeout(() => f(...args), 1)';
  return {
    name: 'pawnforge-prompt-board-callbacks',
    transform(code, id) {
      if (!/[\\/]chessground[\\/]dist[\\/]board\.js$/.test(id.split('?')[0])) return null;
      if (!code.includes(deferred)) this.error(`chessground: "${deferred}" not found in ${id}; check the board callbacks`);
      return { code: code.replace(deferred, 'queueMicrotask(() => f(...args))'), map: null };
    },
  };
}

export default defineConfig({
  root: here('.'),
  plugins: [
    copyIcons(),
    serveCoreAndIcons(),
    promptBoardCallbacks(),
    removeStaleAssets(),
    probePages(),
  ],
  publicDir: false,
  define: {
    __PAWNFORGE_SERVER_URL__: JSON.stringify(desktopServerUrl),
    __PAWNFORGE_VERSION__: JSON.stringify(pawnforgeVersion()),
  },
  esbuild: { jsx: 'automatic', jsxImportSource: 'preact' },
  server: { host: '127.0.0.1', port: 4101, strictPort: true },
  // Served as it is rather than pre-bundled, so the development page gets the same board callbacks.
  optimizeDeps: { exclude: ['chessground'] },
  build: {
    outDir: here('../build/web'),
    emptyOutDir: false,
    target: 'es2022',
    cssCodeSplit: false,
    modulePreload: false,
    rollupOptions: {
      output: {
        // Hexadecimal hashes: a name the server recognises as content-addressed.
        hashCharacters: 'hex',
        entryFileNames: 'assets/app-[hash].js',
        chunkFileNames: 'assets/[name]-[hash].js',
        assetFileNames: (info) =>
          info.names?.some((n) => n.endsWith('.css')) ? 'assets/app-[hash].css' : 'assets/[name]-[hash][extname]',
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
});
