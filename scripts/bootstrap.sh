#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build and test Pawnforge.
# Idempotent and silent when everything is already there.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  libwebkit2gtk-4.1-dev libgtk-3-dev libbrotli-dev libsodium-dev minisign
  libboost-dev nlohmann-json3-dev libcurl4-openssl-dev libsqlite3-dev
  lintian dpkg-dev fakeroot file
  stockfish emscripten
  xvfb xauth x11-utils xdotool webkit2gtk-driver chromium chromium-driver imagemagick
)

# The machine's own Node.js (with its npm) is used when there is one; Debian's npm conflicts with it.
command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "bootstrap: installing ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# Node dependencies (page build, tests, benchmark peers), only when the lock changed.
if [ -f package-lock.json ]; then
  stamp=node_modules/.pawnforge-lock
  if [ ! -f "$stamp" ] || ! cmp -s package-lock.json "$stamp"; then
    npm ci --no-audit --no-fund --loglevel=error >/dev/null
    cp package-lock.json "$stamp"
  fi
fi
