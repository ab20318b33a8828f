// check_review.mjs: reads a GameReview JSON on stdin (a decisive game ending in mate) and checks
// what a reviewer of a real game must show.
import { readFileSync } from 'node:fs';
import assert from 'node:assert/strict';

const review = JSON.parse(readFileSync(0, 'utf8'));
const whiteWon = review.headers.result === '1-0';
const [winner, loser] = whiteWon ? [review.whiteSummary, review.blackSummary] : [review.blackSummary, review.whiteSummary];
assert.ok(winner.accuracy > loser.accuracy, `winner ${winner.accuracy} vs loser ${loser.accuracy}`);
const last = review.plies.at(-1);
assert.equal(last.evalCpWhite, whiteWon ? 10000 : -10000);
assert.equal(last.mateWhite, 0);
for (const ply of review.plies) {
  assert.ok(ply.commentFr.length > 0, `ply ${ply.ply} has no comment`);
  assert.ok(ply.playedText.length > 0 && ply.bestText.length > 0, `ply ${ply.ply} lacks its texts`);
}
console.log(`ok: ${review.plies.length} plies, accuracies ${review.whiteSummary.accuracy} / ${review.blackSummary.accuracy}`);
