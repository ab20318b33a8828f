// The coach's own work for one question — the verified facts, the piece inventory and the check of
// an answer, in the page's wasm core — against one depth-12 analysis of the same position (the
// engine work the question also needs), measured in the same run. Lower is better; the goal is
// that the coach adds a negligible share (<= 0.05x) to the engine's time.
// usage: node bench/coach_facts.mjs STOCKFISH
import { loadCore } from '../wasm/load_core.mjs';
import { startEngine } from './uci_engine.mjs';
import { bestSecondsPerCall } from './timing.mjs';

const [stockfish] = process.argv.slice(2);
const GOAL = 0.05;
const FEN = 'r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8';
const ANSWER = 'Ton cavalier en c3 soutient le centre ; la tour en h5 menace, puis joue c4-d5 et le fou en d2 se développe.';

const core = await loadCore();
const allowed = [{ fenBefore: FEN, uci: 'c4d5' }];
const coach = bestSecondsPerCall(() => {
  const facts = core.positionFacts(FEN, 'white');
  const board = core.describeBoard(FEN);
  const mentions = core.findUngroundedMentions(ANSWER, FEN, allowed);
  return facts.length + board.length + mentions.length;
}, { rounds: 3, minSeconds: 0.5 });

const engine = await startEngine(stockfish, { Threads: 1, Hash: 64, MultiPV: 3 });
const searches = [];
for (let i = 0; i < 3; i += 1) {
  engine.send('ucinewgame');
  const start = process.hrtime.bigint();
  await engine.search(FEN, 'go depth 12');
  searches.push(Number(process.hrtime.bigint() - start) / 1e9);
}
engine.quit();
const search = Math.min(...searches);
const ratio = coach.seconds / search;
console.log(
  `coach facts and check: ${ratio.toFixed(4)}x one depth-12 analysis (coach ${(coach.seconds * 1000).toFixed(3)} ms, ` +
    `engine ${(search * 1000).toFixed(1)} ms; goal <= ${GOAL}x)${ratio <= GOAL ? '' : ' ABOVE GOAL'}`,
);
process.exit(0);
