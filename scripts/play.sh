#!/usr/bin/env bash
# Builds the game (optimised) and runs it. Extra arguments go to the game.
# Usage: scripts/play.sh [game options]   (installs missing Debian packages first)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"

jobs="$(nproc 2>/dev/null || echo 2)"
build="$root/build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPARKOUR_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target parkour parkour-sim
exec "$build/apps/parkour" "$@"
