// check_bot_move.mjs EXPECTED_SOURCE: reads a BotMove JSON on stdin and checks its shape.
import { readFileSync } from 'node:fs';
import assert from 'node:assert/strict';

const move = JSON.parse(readFileSync(0, 'utf8'));
assert.match(move.uci, /^[a-h][1-8][a-h][1-8][qrbn]?$/);
assert.ok(move.san.length >= 2);
assert.equal(typeof move.evalCpWhite, 'number');
assert.equal(move.source, process.argv[2]);
assert.ok(move.flavorLine.length > 0);
console.log(`ok: ${JSON.stringify(move)}`);
