#!/usr/bin/env bash
# The real page in the real desktop window under Xvfb, with a scratch home whose store is seeded
# first: settings and client identifier readable, the last scan unreadable (invalid UTF-8). The
# probe build of the page waits until the start page shows the engine's evaluation and writes
# its report through the page's storage layer; this script then checks the files on disk and
# takes a screenshot.
#   page_window_test.sh PATH/TO/pawnforge_desktop_page_probe OUTPUT_DIR
set -euo pipefail
app=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../../desktop/tests/scratch_home.sh"
echo 'XDG_DOCUMENTS_DIR="$HOME/Documents"' > "$XDG_CONFIG_HOME/user-dirs.dirs"
# A server address nothing listens on: the evaluation on screen can only come from the local engine.
printf '%s' '{"serverUrl":"http://127.0.0.1:9","probeSeed":"lu depuis le disque"}' > "$store/pawnforge_settings_v1.json"
printf '%s' '"0123456789abcdef01234567"' > "$store/pawnforge_client_v1.json"
printf '{"broken":"\xff\xfe"}' > "$store/pawnforge_last_scan_v1.json"
cp "$store/pawnforge_last_scan_v1.json" "$out/last_scan_seed.json"
report=$store/pawnforge_probe_report_v1.json

cat > "$scratch/inside.sh" <<'INSIDE'
set -u
app=$1 out=$2 report=$3
"$app" > "$out/app.log" 2>&1 &
pid=$!
# The final report (not one of the partial writes before it) names the page's address.
for _ in $(seq 1 180); do
  grep -q '"href"' "$report" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 1
done
sleep 1
import -window root "$out/screenshot.png" 2>/dev/null || true
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit 0
INSIDE

timeout 240 xvfb-run -a -s "-screen 0 1600x1000x24" bash "$scratch/inside.sh" "$app" "$out" "$report"

[ -f "$report" ] && cp "$report" "$out/report.json"
if node "$here/check_page_report.mjs" "$store" "$out/last_scan_seed.json" "$out/screenshot.png"; then
  echo "page window checks passed; screenshot: $out/screenshot.png"
else
  echo "--- app log"; cat "$out/app.log" || true
  echo "page window checks failed; details in $out"
  exit 1
fi
