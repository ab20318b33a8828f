# Sourced by the desktop window checks (with `out` set): a fresh output folder and a scratch home,
# removed on exit, with its own XDG folders and an empty store, so a check never touches the
# user's files. Defines `scratch` and `store`.
rm -rf "$out"
mkdir -p "$out"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch/home XDG_DATA_HOME=$scratch/data XDG_CONFIG_HOME=$scratch/home/.config XDG_CACHE_HOME=$scratch/cache
store=$XDG_DATA_HOME/com.pawnforge.desktop
mkdir -p "$XDG_CONFIG_HOME" "$store"
