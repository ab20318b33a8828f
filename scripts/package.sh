#!/usr/bin/env bash
# `make package`: a release build with the update key, then in build/dist/
#   pawnforge-desktop_<version>_<arch>.deb, pawnforge-server_<version>_<arch>.deb (CPack),
#   pawnforge-<version>-linux-<machine>.tar.gz (the user install), its .minisig and latest.json.
# Settings (environment or make variables):
#   UPDATE_SECRET_KEY, UPDATE_PUBLIC_KEY  the minisign key pair (a development pair is made in
#                                         build/package-keys/ when no secret key is given)
#   UPDATE_ENDPOINT   the manifest's address built into the program
#                     (default https://updates.pawnforge.org/updates/latest.json)
#   UPDATE_BASE_URL   where the archive will be published (default: the manifest's folder)
#   UPDATE_NOTES      the release notes shown in the update banner
set -euo pipefail
cd "$(dirname "$0")/.."

version=$(sed -n 's/^project(pawnforge VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
release=build/release
dist=build/dist
machine=$(uname -m)
platform="linux-$machine"

if [ -z "${UPDATE_SECRET_KEY:-}" ]; then
  keys=build/package-keys
  mkdir -p "$keys"
  [ -f "$keys/pawnforge.key" ] || minisign -G -W -p "$keys/pawnforge.pub" -s "$keys/pawnforge.key" >/dev/null
  UPDATE_SECRET_KEY=$keys/pawnforge.key
  UPDATE_PUBLIC_KEY=$keys/pawnforge.pub
  echo "package: no UPDATE_SECRET_KEY given, signing with the development key of $keys"
fi
if [ -z "${UPDATE_PUBLIC_KEY:-}" ]; then
  echo "package: UPDATE_PUBLIC_KEY (the public key file of UPDATE_SECRET_KEY) is missing" >&2
  exit 1
fi
endpoint=${UPDATE_ENDPOINT:-https://updates.pawnforge.org/updates/latest.json}
base=${UPDATE_BASE_URL:-${endpoint%/*}}
notes=${UPDATE_NOTES:-"Pawnforge $version"}

# The release build keeps its programs in its own folder, away from the development build's.
cmake -S . -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPAWNFORGE_BIN_DIR="$PWD/$release/bin" \
  -DPAWNFORGE_UPDATE_ENDPOINT="$endpoint" -DPAWNFORGE_UPDATE_PUBKEY="$(base64 -w0 "$UPDATE_PUBLIC_KEY")" >/dev/null
cmake --build "$release" --target pawnforge_desktop pawnforge-server stockfish_binary

rm -rf "$dist"
mkdir -p "$dist"
(cd "$release" && cpack -G DEB >/dev/null)
mv "$dist"/cpack/*.deb "$dist"/
rm -rf "$dist/cpack"
lintian --fail-on error --suppress-tags no-manual-page "$dist"/*.deb
# Every link of the packages must lead to a file, in the package itself or on this system
# (Debian's stockfish, which both packages depend on).
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
for deb in "$dist"/*.deb; do
  rm -rf "${unpacked:?}"/*
  dpkg-deb -x "$deb" "$unpacked"
  while IFS= read -r link; do
    target=$(realpath -m "$(dirname "/${link#"$unpacked"/}")/$(readlink "$link")")
    if [ ! -e "$unpacked$target" ] && [ ! -e "$target" ]; then
      echo "package: $(basename "$deb"): ${link#"$unpacked"} leads nowhere ($target)" >&2
      exit 1
    fi
  done < <(find "$unpacked" -type l)
done

# The user install: files only (tar makes the folders), relative to the home folder.
tree=$release/user-install
rm -rf "$tree"
folder=$tree/.local/lib/pawnforge/$version
mkdir -p "$folder" "$tree/.local/bin" "$tree/.local/share/applications" \
  "$tree/.local/share/icons/hicolor/128x128/apps" "$tree/.local/share/icons/hicolor/256x256/apps"
install -m 755 -s "$release/bin/pawnforge_desktop" "$folder/pawnforge_desktop"
install -m 755 /usr/games/stockfish "$folder/stockfish"
ln -s "$version" "$tree/.local/lib/pawnforge/current"
install -m 755 packaging/pawnforge-launcher.sh "$tree/.local/bin/pawnforge"
install -m 644 packaging/user-install.desktop "$tree/.local/share/applications/com.pawnforge.desktop.desktop"
install -m 644 assets/icons/128x128.png "$tree/.local/share/icons/hicolor/128x128/apps/com.pawnforge.desktop.png"
install -m 644 assets/icons/128x128@2x.png "$tree/.local/share/icons/hicolor/256x256/apps/com.pawnforge.desktop.png"
archive_name=pawnforge-$version-$platform.tar.gz
archive=$dist/$archive_name
(cd "$tree" && find .local ! -type d -print0 | LC_ALL=C sort -z |
  tar --null --no-recursion --owner=0 --group=0 --numeric-owner -czf "$OLDPWD/$archive" -T -)
minisign -S -s "$UPDATE_SECRET_KEY" -m "$archive" -x "$archive.minisig" -t "pawnforge $version $platform" >/dev/null

node -e '
  const [version, notes, platform, url, signatureFile, out] = process.argv.slice(1);
  const signature = require("fs").readFileSync(signatureFile).toString("base64");
  const manifest = {
    version, notes, pub_date: new Date().toISOString().replace(/\.\d+Z$/, "Z"),
    platforms: { [platform]: { url, signature } },
  };
  require("fs").writeFileSync(out, JSON.stringify(manifest, null, 2) + "\n");
' "$version" "$notes" "$platform" "$base/$archive_name" "$archive.minisig" "$dist/latest.json"

echo "package: $(cd "$dist" && ls | tr '\n' ' ')"
