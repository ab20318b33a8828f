#!/usr/bin/env bash
# The server's figures: analyze throughput with 2 engines against 1, latency under 8 concurrent
# clients, a polite client's latency beside a greedy one, and the bytes a browser downloads for the
# web mirror. Needs build/bin/pawnforge-server (make native), the page (make ui), chess.js and
# playwright-core (bootstrap).
set -uo pipefail
cd "$(dirname "$0")/.."
server=build/bin/pawnforge-server
for needed in "$server" build/bin/stockfish node_modules/chess.js; do
  if [ ! -e "$needed" ]; then
    echo "server bench: $needed is missing (run make bootstrap native)" >&2
    exit 1
  fi
done
web=build/web
[ -d "$web" ] || web=$(mktemp -d)
status=0
node bench/server_load.mjs "$server" "$web" || status=1
if [ -f build/web/index.html ]; then
  node bench/web_mirror_bytes.mjs "$server" build/web || status=1
else
  echo "server bench: build/web is missing (run make ui); web mirror bytes skipped" >&2
fi
exit $status
