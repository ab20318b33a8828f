#!/usr/bin/env bash
# The board in the real desktop window under Xvfb, with real pointer input (xdotool): the test-only
# board lab page is embedded in a test build of the executable and reports what it shows into the
# native store; this script reads that report to aim the pointer and to check the outcome.
#   board_window_test.sh PATH/TO/pawnforge_desktop_board_probe OUTPUT_DIR
set -euo pipefail
app=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../../desktop/tests/scratch_home.sh"
# No server: the analyses on screen can only come from the local engine.
printf '%s' '{"serverUrl":"http://127.0.0.1:9"}' > "$store/pawnforge_settings_v1.json"

timeout 240 xvfb-run -a -s "-screen 0 1600x1000x24" \
  node "$here/drive_board_window.mjs" "$app" "$store/pawnforge_board_window_v1.json" "$out"
