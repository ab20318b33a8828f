#!/usr/bin/env bash
# An online room between the real desktop window under Xvfb and a Chromium player, both on the
# Pawnforge server started on the loopback: the window creates the room, Chromium joins by its
# code, they play to checkmate with real pointer input on each side (drive_room_window.mjs).
#   room_window_test.sh PATH/TO/pawnforge_desktop_room_probe OUTPUT_DIR
set -euo pipefail
app=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../../desktop/tests/scratch_home.sh"

timeout 300 xvfb-run -a -s "-screen 0 1600x1000x24" node "$here/drive_room_window.mjs" "$app" "$store" "$out"
