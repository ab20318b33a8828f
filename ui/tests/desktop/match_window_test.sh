#!/usr/bin/env bash
# The bot match in the real desktop window under Xvfb, the bot's moves from the local engine only
# (the configured server does not exist): the test-only probe script goes through the games (won by
# checkmate; clocked with takeback, absence and return, resignation and rematch; lost on time) and
# reports the screen into the native store; the driver plays the player's moves with real pointer
# input (xdotool), each one the best move of its own Stockfish. Resignation is not confirmed here:
# the question itself is checked in Chromium.
#   match_window_test.sh PATH/TO/pawnforge_desktop_match_probe OUTPUT_DIR
set -euo pipefail
app=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../../desktop/tests/scratch_home.sh"
printf '%s' '{"serverUrl":"http://127.0.0.1:9","botElo":400,"botDelayMs":0,"animationMs":0,"autoQueen":true,"showEvalInMatch":false,"muted":true,"botTimeIdx":0,"confirmResign":false}' \
  > "$store/pawnforge_settings_v1.json"

timeout 400 xvfb-run -a -s "-screen 0 1600x1000x24" \
  node "$here/drive_match_window.mjs" "$app" "$store/pawnforge_probe_report_v1.json" "$out" "$(dirname "$app")/stockfish"
