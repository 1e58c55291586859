#!/usr/bin/env bash
# Takes the README's pictures again with the game itself (optimised build in build/, SDL's
# offscreen driver, the fixed clock): the start screen, the loading bar, and the scripted runs
# to each world's finish at three places each (the runs tests/apps/window_course_test.cpp
# checks). Writes docs/screenshots/*.png.
# Usage: scripts/screenshots.sh   (installs missing Debian packages first)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"

jobs="$(nproc 2>/dev/null || echo 2)"
build="$root/build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPARKOUR_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target parkour >/dev/null

shots="$root/docs/screenshots"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$shots"

world01_run='8.5 key-down W
12.0 key Space
12.92 key Space
18.68 key Space
21.2 key-up W
26.1 key-down W
28.8 key Space
30.22 key Space'
world02_run='8.5 key-down W
11.65 key Space
12.35 key-up W
14.1 key-down W
14.6 key Space
20.65 key Space'

# shoot NAME AFTER SETTINGS RUN [more options]
shoot() {
    local name="$1" after="$2" settings="$3" run="$4"
    shift 4
    echo "$settings" > "$work/$name.json"
    printf '%s\n' "$run" > "$work/$name.txt"
    SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$build/apps/parkour" --fixed-clock \
        --settings "$work/$name.json" --input "$work/$name.txt" "$@" \
        --screenshot "$shots/$name.png" --after "$after" >"$work/$name.log" 2>&1 ||
        { echo "screenshots: $name failed:"; tail -5 "$work/$name.log"; exit 1; }
    echo "screenshots: $shots/$name.png"
}

shoot start 1 '{}' '' --offline
shoot loading 3.5 '{}' '1 click Play' --offline
shoot world01-start 12.5 '{}' "$world01_run"
shoot world01-room2 16.5 '{}' "$world01_run"
shoot world01-red-light 23 '{}' "$world01_run"
shoot world02-start 12.5 '{"map": "2"}' "$world02_run"
shoot world02-field 16 '{"map": "2"}' "$world02_run"
shoot world02-room2 19 '{"map": "2"}' "$world02_run"
