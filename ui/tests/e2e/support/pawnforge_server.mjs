// The real Pawnforge server (with its Stockfish) serving a built page folder on a loopback port
// that stays the same across a stop and a start.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createServer } from 'node:net';
import { fileURLToPath } from 'node:url';

export const ROOT = fileURLToPath(new URL('../../../../', import.meta.url));
const SERVER = `${ROOT}build/bin/pawnforge-server`;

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
  for (let i = 0; i < 300; i++) {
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

// `required`: files that must exist before starting, with the command that builds them;
// `extraArgs`: further options of the server (an upstream stand-in's address, say).
export async function startPawnforgeServer(webDir, required, buildHint, extraArgs = []) {
  for (const needed of [SERVER, ...required]) {
    if (!existsSync(needed)) throw new Error(`${needed} missing: run ${buildHint}`);
  }
  const port = await freePort();
  const url = `http://127.0.0.1:${port}`;
  let child = null;
  const server = {
    url,
    async start() {
      child = spawn(SERVER, ['--host', '127.0.0.1', '--port', String(port), '--web', webDir, '--engines', '1', '--rate-limit', '100000', ...extraArgs], {
        stdio: ['ignore', 'ignore', 'inherit'],
      });
      await waitForHealth(url, child);
    },
    async stop() {
      if (!child || child.exitCode !== null) return;
      const ended = new Promise((resolve) => child.once('exit', resolve));
      child.kill('SIGTERM');
      await ended;
    },
  };
  await server.start();
  return server;
}
