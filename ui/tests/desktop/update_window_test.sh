#!/usr/bin/env bash
# The update in the real desktop window under Xvfb: a user install of version A (0.9.0) in a
# scratch home, a loopback feed offering B (0.9.1) signed with the test key. The banner offers B
# with its notes; the first package (tampered with) is refused and A keeps running; pressed
# again, B is downloaded with its percentage, installed and started in place of A; the store's
# files are untouched. Then, with no feed, A shows no banner and no error. Screenshots in OUT.
#   update_window_test.sh APP_A APP_B SECRET_KEY PORT OUT
set -euo pipefail
app_a=$1 app_b=$2 key=$3 port=$4 out=$5
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../../.." && pwd)
rm -rf "$out"
mkdir -p "$out"
scratch=$(mktemp -d)
feed_pid=
cleanup() {
  [ -n "$feed_pid" ] && kill "$feed_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config XDG_CACHE_HOME=$scratch/cache
export XDG_DATA_HOME=$scratch/data
# Pages drawn without GL compositing, so that the X screenshots show them.
export WEBKIT_DISABLE_COMPOSITING_MODE=1
root=$HOME/.local/lib/pawnforge
mkdir -p "$XDG_CONFIG_HOME" "$root/0.9.0" "$HOME/.local/bin"
cp "$app_a" "$root/0.9.0/pawnforge_desktop"
ln -s /usr/games/stockfish "$root/0.9.0/stockfish"
ln -s 0.9.0 "$root/current"
install -m 755 "$repo/packaging/pawnforge-launcher.sh" "$HOME/.local/bin/pawnforge"

# The feed: B's archive as `make package` lays it out, signed; a copy with one byte changed.
feed=$scratch/feed
tree=$scratch/tree/.local/lib/pawnforge/0.9.1
mkdir -p "$feed" "$tree"
cp "$app_b" "$tree/pawnforge_desktop"
ln -s /usr/games/stockfish "$tree/stockfish"
tar -czf "$feed/good.tar.gz" -C "$scratch/tree" .local
minisign -S -s "$key" -m "$feed/good.tar.gz" -x "$feed/good.minisig" -t "pawnforge 0.9.1 test" >/dev/null
node -e '
  const fs = require("fs");
  const [dir, port] = process.argv.slice(1);
  const bytes = fs.readFileSync(`${dir}/good.tar.gz`);
  bytes[Math.floor(bytes.length / 2)] ^= 0x40;
  fs.writeFileSync(`${dir}/tampered.tar.gz`, bytes);
  const platform = `linux-${process.arch === "x64" ? "x86_64" : process.arch === "arm64" ? "aarch64" : process.arch}`;
  fs.writeFileSync(`${dir}/latest.json`, JSON.stringify({
    version: "0.9.1", notes: "Version de test\nLe bandeau garde les lignes", pub_date: "2026-12-13T00:00:00Z",
    platforms: { [platform]: { url: `http://127.0.0.1:${port}/pawnforge-update.tar.gz`,
                               signature: fs.readFileSync(`${dir}/good.minisig`).toString("base64") } },
  }));
' "$feed" "$port"
node "$here/feed_server.mjs" "$port" "$feed" > "$out/feed.log" 2>&1 &
feed_pid=$!
for _ in $(seq 1 50); do grep -q "feed on" "$out/feed.log" && break; sleep 0.1; done

store=$XDG_DATA_HOME/com.pawnforge.desktop
mkdir -p "$store"
node "$here/app_window_seed.mjs" "$store"
seed_phase() { printf '{"probePhase":"%s"}' "$1" > "$store/pawnforge_last_scan_v1.json"; }
seed_phase update
sums_before=$(cd "$store" && sha256sum pawnforge_settings_v1.json pawnforge_saved_games_v1.json)

status=0
timeout 240 xvfb-run -a -s "-screen 0 1400x1000x24" node "$here/drive_update_window.mjs" \
  "$HOME/.local/bin/pawnforge" "$store/pawnforge_probe_report_v1.json" "$out" update || status=1
cp "$store/pawnforge_probe_report_v1.json" "$out/update-report.json" 2>/dev/null || true
cp "$out/app.log" "$out/update-app.log" 2>/dev/null || true

check() { if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; status=1; fi; }
check "current names B" '[ "$(readlink "$root/current")" = 0.9.1 ]'
check "B is whole beside A" '[ -x "$root/0.9.1/pawnforge_desktop" ] && [ -x "$root/0.9.0/pawnforge_desktop" ]'
check "no staging or download left" '[ -z "$(find "$root" -maxdepth 2 -name ".staging-*" -o -maxdepth 2 -name "*.tar.gz")" ]'
check "the store's files untouched" '[ "$(cd "$store" && sha256sum pawnforge_settings_v1.json pawnforge_saved_games_v1.json)" = "$sums_before" ]'
check "the feed served the package twice" '[ "$(grep -c "GET /pawnforge-update.tar.gz" "$out/feed.log")" = 2 ]'

# No feed: A again (made current by hand), the feed's port closed.
kill "$feed_pid"
wait "$feed_pid" 2>/dev/null || true
feed_pid=
ln -sfn 0.9.0 "$root/current"
rm -f "$store/pawnforge_probe_report_v1.json"
seed_phase nofeed
timeout 120 xvfb-run -a -s "-screen 0 1400x1000x24" node "$here/drive_update_window.mjs" \
  "$HOME/.local/bin/pawnforge" "$store/pawnforge_probe_report_v1.json" "$out" nofeed || status=1
cp "$store/pawnforge_probe_report_v1.json" "$out/nofeed-report.json" 2>/dev/null || true

if [ "$status" -eq 0 ]; then
  echo "update window checks passed; screenshots in $out"
else
  echo "--- application log"; cat "$out/update-app.log" "$out/app.log" 2>/dev/null || true
  echo "update window checks failed; details in $out"
fi
exit "$status"
