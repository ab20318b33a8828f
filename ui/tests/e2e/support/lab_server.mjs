// The real Pawnforge server (with its Stockfish) serving the board lab bundle beside the chess
// core's module, on a free loopback port.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createServer } from 'node:net';
import { fileURLToPath } from 'node:url';

const root = fileURLToPath(new URL('../../../../', import.meta.url));
export const LAB_DIR = `${root}build/board-lab`;
const SERVER = `${root}build/bin/pawnforge-server`;

async function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

async function waitForHealth(url, child) {
  for (let i = 0; i < 200; i++) {
    if (child.exitCode !== null) throw new Error(`pawnforge-server ended (${child.exitCode})`);
    try {
      const response = await fetch(`${url}/api/health`);
      if (response.ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error('pawnforge-server did not answer its health check');
}

export async function startLabServer() {
  // The lab's build puts the chess core's module beside it.
  for (const file of ['index.html', 'pawnforge_core.mjs', 'pawnforge_core.wasm']) {
    if (!existsSync(`${LAB_DIR}/${file}`)) throw new Error(`${LAB_DIR}/${file} missing: run make wasm ui`);
  }
  const port = await freePort();
  const child = spawn(SERVER, ['--host', '127.0.0.1', '--port', String(port), '--web', LAB_DIR, '--engines', '1', '--rate-limit', '100000'], {
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  const url = `http://127.0.0.1:${port}`;
  await waitForHealth(url, child);
  return {
    url,
    async stop() {
      child.kill('SIGTERM');
      await new Promise((resolve) => (child.exitCode !== null ? resolve() : child.once('exit', resolve)));
    },
  };
}
