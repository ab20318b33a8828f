#!/usr/bin/env node
// compress-web.mjs DIR: writes FILE.br and FILE.gz beside each compressible file of the web mirror
// (scripts, styles, the core's wasm, SVG, JSON) for the server to send by Accept-Encoding. A copy
// newer than its file is kept; copies that would not be smaller, and those whose file is gone,
// are removed. HTML is left alone: the server prepares the page itself.
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';
import { existsSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const root = process.argv[2];
if (!root || !existsSync(root)) {
  console.error('usage: compress-web.mjs DIR');
  process.exit(2);
}

const compressible = /\.(js|mjs|css|wasm|svg|json|txt|map)$/;
// Below this, the headers of a compressed answer outweigh what it saves.
const minimumBytes = 512;

const encoders = {
  '.br': (data) =>
    brotliCompressSync(data, {
      params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: data.length },
    }),
  '.gz': (data) => gzipSync(data, { level: 9 }),
};

function* files(dir) {
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) yield* files(path);
    else if (entry.isFile()) yield path;
  }
}

let written = 0;
for (const path of files(root)) {
  const suffix = path.match(/\.(br|gz)$/)?.[0];
  if (suffix) {
    const original = path.slice(0, -suffix.length);
    if (!existsSync(original) || !compressible.test(original)) rmSync(path, { force: true });
    continue;
  }
  if (!compressible.test(path)) continue;
  const source = statSync(path);
  for (const [extension, encode] of Object.entries(encoders)) {
    const copy = path + extension;
    if (existsSync(copy) && statSync(copy).mtimeMs >= source.mtimeMs) continue;
    const data = readFileSync(path);
    const packed = data.length >= minimumBytes ? encode(data) : null;
    if (packed && packed.length < data.length) {
      writeFileSync(copy, packed);
      written += 1;
    } else {
      rmSync(copy, { force: true });
    }
  }
}
if (written) console.log(`compress-web: ${written} compressed copies written in ${root}`);
