// What the Chromium checks share: for the whole test file, a real Pawnforge server (by default the
// one serving the built web mirror), one Chromium, and the folder for the file's screenshots.
import { after, before } from 'node:test';
import { mkdirSync } from 'node:fs';
import { launchChromium } from './browser.mjs';
import { startAppServer } from './app_server.mjs';

/** Starts both before the file's tests and stops them after; `server` and `browser` are set then. */
export function serverAndBrowser(shotsDir, startServer = startAppServer) {
  const session = { server: null, browser: null };
  before(async () => {
    mkdirSync(shotsDir, { recursive: true });
    session.server = await startServer();
    session.browser = await launchChromium();
  });
  after(async () => {
    await session.browser?.close();
    await session.server?.stop();
  });
  return session;
}
