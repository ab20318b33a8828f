// Wall-clock timing inside one node process, and the one-line figures the benchmark prints.

// Best (lowest) seconds per call of `fn` over `rounds` rounds; each round repeats the call until
// it has run at least `minSeconds`, so fast calls are not measured below the clock's noise.
export function bestSecondsPerCall(fn, { rounds = 3, minSeconds = 1 } = {}) {
  let best = Infinity;
  let result;
  for (let round = 0; round < rounds; round++) {
    let calls = 0;
    const start = process.hrtime.bigint();
    let elapsed = 0;
    do {
      result = fn();
      calls++;
      elapsed = Number(process.hrtime.bigint() - start) / 1e9;
    } while (elapsed < minSeconds);
    best = Math.min(best, elapsed / calls);
  }
  return { seconds: best, result };
}

// "label: 12.3x peer (pawnforge 0.045 s, peer 0.554 s; goal >= 5x)"
export function figureLine(label, peerName, oursSeconds, peerSeconds, goal) {
  const ratio = peerSeconds / oursSeconds;
  const verdict = ratio >= goal ? '' : ' BELOW GOAL';
  return `${label}: ${ratio.toFixed(2)}x ${peerName} (pawnforge ${oursSeconds.toFixed(3)} s, ` +
    `${peerName} ${peerSeconds.toFixed(3)} s; goal >= ${goal}x)${verdict}`;
}
