#!/usr/bin/env bash
# The application in the real desktop window under Xvfb, three launches driven by the test-only
# probe script (app_probe/): edit (tabs, settings, a deletion after the French question, a backup
# through the native command), reload (the edits read back from "{key}.json"), restore (the
# backup file into an empty profile, nothing lost). Screenshots after each launch.
#   app_window_test.sh PATH/TO/pawnforge_desktop_app_probe OUTPUT_DIR
set -euo pipefail
app=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
mkdir -p "$out"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config XDG_CACHE_HOME=$scratch/cache
mkdir -p "$XDG_CONFIG_HOME" "$HOME/Documents"
echo 'XDG_DOCUMENTS_DIR="$HOME/Documents"' > "$XDG_CONFIG_HOME/user-dirs.dirs"

cat > "$scratch/inside.sh" <<'INSIDE'
set -u
app=$1 shot=$2 report=$3 log=$4
"$app" > "$log" 2>&1 &
pid=$!
for _ in $(seq 1 120); do
  grep -q '"done"' "$report" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 1
done
sleep 1
import -window root "$shot" 2>/dev/null || true
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit 0
INSIDE

# One launch of the window on the store of XDG_DATA_HOME, its phase written in the key the
# application does not read at start.
launch() {
  local phase=$1 data=$2
  export XDG_DATA_HOME=$data
  local store=$data/com.pawnforge.desktop
  mkdir -p "$store"
  rm -f "$store/pawnforge_probe_report_v1.json"
  node -e 'const [p, f, o] = process.argv.slice(1); const b = f ? require("fs").readFileSync(f, "utf8") : undefined; process.stdout.write(JSON.stringify({ probePhase: p, backup: b, ollamaUrl: o }));' \
    "$phase" "${3:-}" "$ollama_url" > "$store/pawnforge_last_scan_v1.json"
  timeout 200 xvfb-run -a -s "-screen 0 1400x1000x24" bash "$scratch/inside.sh" "$app" "$out/$phase.png" \
    "$store/pawnforge_probe_report_v1.json" "$out/$phase.log"
  cp "$store/pawnforge_probe_report_v1.json" "$out/$phase-report.json" 2>/dev/null || echo '{}' > "$out/$phase-report.json"
  cp -r "$store" "$out/$phase-store"
}

# The coach's Ollama, stood in for on the loopback; it records what the window sends it.
coproc OLLAMA { exec node "$here/ollama_standin.mjs" "$out/ollama-calls.json"; }
read -r ollama_url <&"${OLLAMA[0]}"
trap 'kill $OLLAMA_PID 2>/dev/null; rm -rf "$scratch"' EXIT

first=$scratch/first-profile
mkdir -p "$first/com.pawnforge.desktop"
node "$here/app_window_seed.mjs" "$first/com.pawnforge.desktop"
launch edit "$first"
launch reload "$first"
backup=$(ls "$HOME"/Documents/Pawnforge/Sauvegardes/pawnforge-sauvegarde-*.json 2>/dev/null | head -1 || true)
[ -n "$backup" ] && cp "$backup" "$out/backup.json"
launch restore "$scratch/empty-profile" "${backup:-/dev/null}"

if node "$here/check_app_report.mjs" "$out"; then
  echo "app window checks passed; screenshots in $out"
else
  for phase in edit reload restore; do echo "--- $phase log"; cat "$out/$phase.log" || true; done
  echo "app window checks failed; details in $out"
  exit 1
fi
