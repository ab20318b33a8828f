// The update feed of the desktop update check, on the loopback: the manifest, then the package —
// tampered with on the first request, intact afterwards — sent in small timed chunks so that the
// banner shows its percentage.
//   node feed_server.mjs PORT FEED_DIR   (latest.json, good.tar.gz, tampered.tar.gz)
import { createServer } from 'node:http';
import { readFileSync } from 'node:fs';

const [port, dir] = process.argv.slice(2);
let packageRequests = 0;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

createServer(async (request, response) => {
  console.log(`${request.method} ${request.url}`);
  if (request.url === '/updates/latest.json') {
    response.writeHead(200, { 'Content-Type': 'application/json' });
    response.end(readFileSync(`${dir}/latest.json`));
    return;
  }
  if (request.url === '/pawnforge-update.tar.gz') {
    packageRequests += 1;
    const body = readFileSync(`${dir}/${packageRequests === 1 ? 'tampered' : 'good'}.tar.gz`);
    response.writeHead(200, { 'Content-Type': 'application/gzip', 'Content-Length': body.length });
    const chunk = Math.ceil(body.length / 40);
    for (let at = 0; at < body.length; at += chunk) {
      response.write(body.subarray(at, at + chunk));
      await sleep(40);
    }
    response.end();
    return;
  }
  response.writeHead(404).end();
}).listen(Number(port), '127.0.0.1', () => console.log(`feed on ${port}`));
