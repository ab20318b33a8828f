// Bytes a browser downloads for the web mirror (Chromium, real cache, headers included): a first
// visit and a second one, against the same page delivered as it used to be, uncompressed and
// with nothing cached. The API's health polls are not counted.
// usage: node bench/web_mirror_bytes.mjs SERVER WEB_DIR
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { launchChromium } from '../ui/tests/e2e/support/browser.mjs';

const [serverPath, webDir] = process.argv.slice(2);

function startServer() {
  const child = spawn(serverPath, ['--port', '0', '--engines', '1', '--web', webDir], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    createInterface({ input: child.stdout }).once('line', (line) => {
      const match = line.match(/http:\/\/[^ ]+/);
      if (!match) reject(new Error(`unexpected server line: ${line}`));
      else resolve({ url: match[0], stop: () => new Promise((done) => { child.once('exit', done); child.kill('SIGTERM'); }) });
    });
    child.once('error', reject);
  });
}

// One visit: every response's bytes on the wire until the page has loaded its core and gone quiet.
async function visit(page, session, url) {
  const sizes = new Map();
  const urls = new Map();
  const onResponse = (event) => urls.set(event.requestId, event.response.url);
  const onFinished = (event) => sizes.set(event.requestId, event.encodedDataLength);
  session.on('Network.responseReceived', onResponse);
  session.on('Network.loadingFinished', onFinished);
  await page.goto(url, { waitUntil: 'networkidle' });
  session.off('Network.responseReceived', onResponse);
  session.off('Network.loadingFinished', onFinished);
  let bytes = 0;
  const files = [];
  for (const [id, size] of sizes) {
    const address = urls.get(id) ?? '';
    if (new URL(address, url).pathname.startsWith('/api/')) continue;
    bytes += size;
    files.push(`${new URL(address, url).pathname} ${size}`);
  }
  return { bytes, files };
}

async function visits({ compressed, cached }) {
  const browser = await launchChromium();
  try {
    const page = await browser.context.newPage();
    const session = await browser.context.newCDPSession(page);
    await session.send('Network.enable');
    await session.send('Network.setCacheDisabled', { cacheDisabled: !cached });
    if (!compressed) await session.send('Network.setExtraHTTPHeaders', { headers: { 'Accept-Encoding': 'identity' } });
    const first = await visit(page, session, server.url);
    const second = await visit(page, session, server.url);
    return { first, second };
  } finally {
    await browser.close();
  }
}

const server = await startServer();
let failed = false;
try {
  const before = await visits({ compressed: false, cached: false });
  const now = await visits({ compressed: true, cached: true });
  const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;
  const firstRatio = now.first.bytes / before.first.bytes;
  console.log(`web mirror first visit: ${firstRatio.toFixed(2)}x the uncompressed page (${kb(now.first.bytes)} against ` +
    `${kb(before.first.bytes)}; goal <= 0.4x)${firstRatio <= 0.4 ? '' : ' ABOVE GOAL'}`);
  console.log(`web mirror second visit: ${kb(now.second.bytes)} against ${kb(before.second.bytes)} uncached ` +
    `(goal < 5 KB)${now.second.bytes < 5 * 1024 ? '' : ' ABOVE GOAL'}`);
  if (process.env.BENCH_VERBOSE) console.log(now.first.files.join('\n'), '\n--\n', now.second.files.join('\n'));
} catch (error) {
  console.error(`web mirror bytes: ${error.message}`);
  failed = true;
} finally {
  await server.stop();
}
process.exit(failed ? 1 : 0);
