#!/usr/bin/env bash
# The desktop window from launch to the home screen drawn, against a bare WebKitGTK window with
# the same web view settings showing one line of text, both under one Xvfb in this run. "Drawn"
# is the moment the screen shows amber where the page draws its logo (the header comes with the
# home screen in one render), watched pixel by pixel. First start: a fresh profile (no stored
# values, no WebKit caches) for each; later start: the same profile again.
set -uo pipefail
cd "$(dirname "$0")/.."

app=build/bin/pawnforge_desktop
out=build/bench/desktop_start
runs=${BENCH_DESKTOP_RUNS:-5}
[ -x "$app" ] || { echo "bench: $app is missing (run make native)" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "bench: xvfb-run is missing" >&2; exit 1; }
mkdir -p "$out"
if [ bench/desktop_start/paint_watch.cpp -nt "$out/paint_watch" ]; then
  g++ -O2 -o "$out/paint_watch" bench/desktop_start/paint_watch.cpp -lX11 || exit 1
fi
if [ bench/desktop_start/bare_webview.cpp -nt "$out/bare_webview" ]; then
  # shellcheck disable=SC2046
  g++ -O2 -o "$out/bare_webview" bench/desktop_start/bare_webview.cpp $(pkg-config --cflags --libs webkit2gtk-4.1 gtk+-3.0) || exit 1
fi

cat > "$out/inside.sh" <<'INSIDE'
set -u
out=$1 app=$2 runs=$3
watch() {  # watch LABEL HOME X PROGRAM: one start, its two times appended to $out/LABEL.txt
  local label=$1 home=$2 x=$3
  mkdir -p "$home/.config" "$home/.cache" "$home/.local/share"
  HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache XDG_DATA_HOME=$home/.local/share \
    "$out/paint_watch" "$x" 20 f59e0b 20000 -- "$4" > "$out/one.txt" 2>/dev/null
  echo "$(awk '/^window/ {w=$2} /^drawn/ {d=$2} END {print w, d}' "$out/one.txt")" >> "$out/$label.txt"
  sleep 0.3
}
rm -f "$out"/*.txt
scratch=$(mktemp -d)
for i in $(seq 1 "$runs"); do
  # x = 36: inside the application's logo; 1000: the bare page's amber band, right of its text.
  watch bare-first "$scratch/bare-$i" 1000 "$out/bare_webview"
  watch first "$scratch/first-$i" 36 "$app"
  watch bare "$scratch/bare-$i" 1000 "$out/bare_webview"
  watch later "$scratch/first-$i" 36 "$app"
done
rm -rf "$scratch"
INSIDE
timeout 600 xvfb-run -a -s "-screen 0 1600x1000x24" bash "$out/inside.sh" "$out" "$app" "$runs"

median() {  # median COLUMN FILE
  awk -v c="$1" '{print $c}' "$2" | grep -v none | sort -n | awk '{a[NR]=$1} END {if (NR) print a[int((NR+1)/2)]; else print "none"}'
}
bare=$(median 2 "$out/bare.txt")
bare_first=$(median 2 "$out/bare-first.txt")
later=$(median 2 "$out/later.txt")
first=$(median 2 "$out/first.txt")
if [ "$bare" = none ] || [ "$bare_first" = none ] || [ "$later" = none ] || [ "$first" = none ]; then
  echo "desktop start: a window was never drawn (see $out)"; exit 1
fi
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
echo "desktop start, launch to home screen drawn (median of $runs; goal <= 1.5x the bare web view):"
echo "  later start: pawnforge_desktop ${later} ms, bare WebKitGTK window ${bare} ms = $(ratio "$later" "$bare")x" \
  "(windows shown at $(median 1 "$out/later.txt") and $(median 1 "$out/bare.txt") ms)"
echo "  first start: pawnforge_desktop ${first} ms, bare WebKitGTK window ${bare_first} ms = $(ratio "$first" "$bare_first")x"
