#!/usr/bin/env bash
# bad_arguments.sh CLI FIXTURES: every bad call exits 2 with exactly one line on stderr and nothing on stdout.
set -uo pipefail
cli=$1
fixtures=$2
failures=0
check() {
  local err out status
  err=$(mktemp)
  out=$("$cli" "$@" 2>"$err")
  status=$?
  local lines
  lines=$(wc -l <"$err")
  if [ "$status" -ne 2 ] || [ "$lines" -ne 1 ] || [ -n "$out" ]; then
    echo "FAIL: pawnforge-cli $* -> exit $status, $lines stderr lines, stdout '$out'"
    failures=$((failures + 1))
  else
    echo "ok: pawnforge-cli $* -> $(cat "$err")"
  fi
  rm -f "$err"
}
check
check frobnicate
check perft
check perft x
check perft -1
check perft 99
check perft 3 4
check perft 3 --fen
check perft 3 --depth 2
check perft 2 --fen hello
check perft 2 --fen "8/8/8/8/8/8/8/8 w - - 0 1"
check pgn
check pgn a.pgn b.pgn
check pgn "$fixtures/no-such-file.pgn"
check pgn "$fixtures"
check bot
check bot --fen "$fixtures" --elo 1500
check bot --fen x --elo 300 --style aggressive
check bot --fen x --elo 1500 --style aggressive --moves
check bot --fen x --elo 1500 --style aggressive --speed 3
check review
check review "$fixtures/no-such-file.pgn"
check review a.pgn --engines 0
check review a.pgn --fast
exit $((failures > 0))
