#!/usr/bin/env bash
# The server's figures: analyze throughput with 2 engines against 1, and latency under 8
# concurrent clients. Needs build/bin/pawnforge-server (make native) and chess.js (bootstrap).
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
node bench/server_load.mjs "$server" "$web"
