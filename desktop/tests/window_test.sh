#!/usr/bin/env bash
# Opens the real window under Xvfb with a scratch home. The start page finds a self-test request
# in the store, calls every command through window.__PAWNFORGE__ and stores what it saw; this
# script then checks that report, the window's size hints, and takes a screenshot.
#   window_test.sh PATH/TO/pawnforge_desktop OUTPUT_DIR
set -euo pipefail
app=$1
out=$2
source "$(dirname "$0")/scratch_home.sh"
echo 'XDG_DOCUMENTS_DIR="$HOME/Documents"' > "$XDG_CONFIG_HOME/user-dirs.dirs"
echo '{"run":true}' > "$store/pawnforge_selftest_v1.json"
report=$store/pawnforge_selftest_result_v1.json

# Inside the X server: start the app, wait for its report (bounded), then inspect the window.
cat > "$scratch/inside.sh" <<'INSIDE'
set -u
app=$1 out=$2 report=$3
"$app" > "$out/app.log" 2>&1 &
pid=$!
# The page's four questions, each answered once its dialog shows: a picture of the first two,
# then Return (OK) or Escape (Annuler).
(
  n=0
  for key in Return Escape Return Return; do
    n=$((n + 1)); dialog=""
    for _ in $(seq 1 240); do
      dialog=$(xdotool search --onlyvisible --name '^Pawnforge$' 2>/dev/null | head -1)
      [ -n "$dialog" ] && break
      sleep 0.5
    done
    [ -n "$dialog" ] || exit 0
    sleep 0.5
    xprop -id "$dialog" WM_NAME _NET_WM_NAME WM_TRANSIENT_FOR >> "$out/dialogs.txt" 2>&1
    [ "$n" -le 2 ] && import -window root "$out/dialog-$n.png" 2>/dev/null
    xdotool windowfocus --sync "$dialog" key "$key"
    for _ in $(seq 1 40); do
      xdotool search --onlyvisible --name '^Pawnforge$' 2>/dev/null | grep -qx "$dialog" || break
      sleep 0.25
    done
  done
) &
for _ in $(seq 1 120); do
  [ -s "$report" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 1
done
window=$(xwininfo -root -children | awk '/"Pawnforge — Chess Studio & AI Lab"/ {print $1; exit}')
echo "window=$window" > "$out/window.txt"
if [ -n "$window" ]; then
  xwininfo -id "$window" >> "$out/window.txt"
  xprop -id "$window" WM_NORMAL_HINTS WM_CLASS _NET_WM_NAME >> "$out/window.txt" 2>&1 || true
  xprop -id "$window" _NET_WM_ICON 2>&1 | head -1 >> "$out/window.txt" || true
fi
# Screenshot once the page has painted: a point left of the content shows the page background.
for _ in $(seq 1 20); do
  sleep 1
  import -window root "$out/screenshot.png" 2>/dev/null || continue
  [ "$(convert "$out/screenshot.png" -format '%[pixel:p{8,600}]' info:)" = "srgb(12,13,16)" ] && break
done
convert "$out/screenshot.png" -format '%[pixel:p{8,600}]' info: > "$out/page-pixel.txt" 2>/dev/null || true
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit 0
INSIDE

timeout 240 xvfb-run -a -s "-screen 0 1600x1000x24" bash "$scratch/inside.sh" "$app" "$out" "$report"

failures=0
check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}

check "the page stored its self-test report" test -s "$report"
[ -s "$report" ] && cp "$report" "$out/report.json"
check "window title is exact" grep -q '^window=0x' "$out/window.txt"
check "minimum size hint is 1024 x 700" grep -q 'program specified minimum size: 1024 by 700' "$out/window.txt"
check "initial inner size is 1400 x 880" grep -q 'Width: 1400' "$out/window.txt"
check "initial inner height is 880" grep -q 'Height: 880' "$out/window.txt"
check "window has icons" grep -q '_NET_WM_ICON(CARDINAL)' "$out/window.txt"
check "screenshot shows the dark page" grep -qx 'srgb(12,13,16)' "$out/page-pixel.txt"
check "the page's questions open the shell's own dialogs titled Pawnforge" \
  test "$(grep -c '^_NET_WM_NAME(UTF8_STRING) = "Pawnforge"$' "$out/dialogs.txt" 2>/dev/null)" = 4

if [ -s "$report" ]; then
  # The chess core is embedded when the WebAssembly build ran before this executable was built.
  core=""
  [ -f "$(dirname "$0")/../../build/web/pawnforge_core.wasm" ] && core=core
  check "report matches every expected answer" node "$(dirname "$0")/check_selftest_report.mjs" "$report" "$HOME" $core
fi

if ((failures)); then
  echo "--- app log"; cat "$out/app.log" || true
  echo "$failures window check(s) failed; details in $out"
  exit 1
fi
echo "window checks passed; screenshot: $out/screenshot.png"
