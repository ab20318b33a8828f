// An Ollama chat API on the loopback for the desktop window's coach check: answers every
// /api/chat with one grounded sentence and records what it was sent.
//   node ollama_standin.mjs RECORD_FILE   (prints "http://127.0.0.1:PORT" on its first line)
import { createServer } from 'node:http';
import { writeFileSync } from 'node:fs';

const [record] = process.argv.slice(2);
const calls = [];
// The page comes from pawnforge://localhost: like an Ollama told to accept that origin, the
// stand-in answers the preflight and marks its answers.
const CORS = { 'Access-Control-Allow-Origin': '*', 'Access-Control-Allow-Headers': 'Content-Type', 'Access-Control-Allow-Methods': 'POST, OPTIONS' };
const server = createServer((request, response) => {
  if (request.method === 'OPTIONS') {
    response.writeHead(204, CORS);
    return response.end();
  }
  let body = '';
  request.on('data', (chunk) => (body += chunk));
  request.on('end', () => {
    calls.push({ method: request.method, url: request.url, body: JSON.parse(body || 'null') });
    writeFileSync(record, JSON.stringify(calls));
    response.writeHead(200, { 'Content-Type': 'application/json', ...CORS });
    response.end(JSON.stringify({ model: 'standin', message: { role: 'assistant', content: 'Le pion e2 avance en e4 pour prendre le centre.' }, done: true }));
  });
});
server.listen(0, '127.0.0.1', () => console.log(`http://127.0.0.1:${server.address().port}`));
