#!/usr/bin/env bash
# make bench: each figure is a speed ratio (the peer's time / pawnforge's time, higher is better)
# measured in this run against a peer run on the same machine. Needs `make native wasm` and the
# npm dev dependencies (chessops, chess.js) that bootstrap installs.
set -uo pipefail
cd "$(dirname "$0")/.."

cli=build/bin/pawnforge-cli
stockfish=build/bin/stockfish
[ -x "$stockfish" ] || stockfish=/usr/games/stockfish
for needed in "$cli" "$stockfish" build/web/pawnforge_core.mjs node_modules/chessops node_modules/chess.js; do
  if [ ! -e "$needed" ]; then
    echo "bench: $needed is missing (run make bootstrap native wasm)" >&2
    exit 1
  fi
done

# The large PGN file is generated here (seeded, so the same every run) and kept under build/
# until the generator changes.
games=3000
generator_version=$(sha1sum bench/generate_pgn.mjs | cut -c1-10)
pgn="build/bench/games-$games-$generator_version.pgn"
if [ ! -f "$pgn" ]; then
  mkdir -p build/bench
  echo "bench: generating $games random games into $pgn"
  node bench/generate_pgn.mjs "$pgn.tmp" "$games" && mv "$pgn.tmp" "$pgn" || exit 1
fi

failed=0
node bench/native_perft.mjs "$cli" "$stockfish" || failed=1
node bench/wasm_perft.mjs || failed=1
node bench/pgn_replay.mjs "$pgn" || failed=1
# One save into a library of 20 000 games (page code under node), against the whole-list rewrite.
npx vite-node --config ui/vite.config.ts bench/library_save.ts "$pgn" || failed=1
bench/server_bench.sh || failed=1
# Many online games at once: move to the opponent's state against a bare Node `ws` relay.
node bench/rooms_load.mjs || failed=1
# A game against the bot in the web mirror: the player's move to the bot's move drawn, against one
# raw search at the bot's depth.
node bench/bot_match_latency.mjs "$stockfish" || failed=1
# The review screen (a file to its review drawn) against the CLI's review, and the analysis
# board's lines and arrow after a move against one raw search.
node bench/review_latency.mjs "$cli" "$stockfish" || failed=1
# The desktop window from launch to the home screen drawn, against a bare WebKitGTK window.
bench/desktop_start.sh || failed=1
# A Chess.com scan of 25 games through the server against the same searches driven directly, then
# scans of 10/25/50 games beside the page's promises (stand-in upstream, 2 engines).
build/native/tests/chesscom-scan-bench || failed=1
# The coach's own work for one question (facts, pieces, the answer's check) against one depth-12 analysis.
node bench/coach_facts.mjs "$stockfish" || failed=1
# Review and bot overheads against raw searches, then the bots' strength table (slow: games).
node bench/engine_work.mjs "$cli" "$stockfish" --strength-games "${BENCH_STRENGTH_GAMES:-2}" || failed=1
exit $failed
