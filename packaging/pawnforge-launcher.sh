#!/bin/sh
# Starts the current version of the user install of Pawnforge.
exec "$HOME/.local/lib/pawnforge/current/pawnforge_desktop" "$@"
