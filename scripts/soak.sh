#!/usr/bin/env bash
# Soak run: plays each world for a long stretch of game time (2 hours unless told) with random
# input, in the simulator built with AddressSanitizer and UndefinedBehaviorSanitizer, and
# reports the process's memory at intervals. Memory should level off after the first minutes.
# Not part of CI: it takes a few minutes of real time per world.
# Usage: scripts/soak.sh [GAME_SECONDS] [SEED]   (report in build-tests/soak/report.txt)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-7200}"
seed="${2:-$RANDOM}"
build="$root/build-tests"
out="$build/soak"
sim="$build/apps/parkour-sim"

if [ ! -x "$sim" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DPARKOUR_SANITIZE=ON \
        -DPARKOUR_BUILD_TESTS=ON -DPARKOUR_BUILD_BENCHMARKS=OFF >/dev/null
  cmake --build "$build" -j "${SOAK_JOBS:-3}" --target parkour-sim
fi
mkdir -p "$out"
# AddressSanitizer holds freed memory back (256 MB by default) to catch late uses; a smaller
# hold keeps that from looking like growth, and still catches a use soon after a free.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:quarantine_size_mb=${SOAK_QUARANTINE_MB:-16}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# Random play: run in a random direction, jump (sometimes twice), crouch, turn the camera.
make_input() {
  python3 - "$seconds" "$1" <<'EOF'
import random, sys
seconds, seed = float(sys.argv[1]), int(sys.argv[2])
rng = random.Random(seed)
t = 0.0
while t < seconds:
    t += rng.uniform(0.2, 2.5)
    pick = rng.random()
    if pick < 0.35:
        print(f"{t:.3f} joystick {rng.uniform(-1, 1):.3f} {rng.uniform(-1, 1):.3f}")
    elif pick < 0.6:
        print(f"{t:.3f} key Space")
        if rng.random() < 0.4:
            print(f"{t + 0.2:.3f} key Space")
    elif pick < 0.7:
        print(f"{t:.3f} key C")
    elif pick < 0.9:
        print(f"{t:.3f} drag {rng.uniform(-80, 80):.1f} {rng.uniform(-20, 20):.1f}")
    else:
        print(f"{t:.3f} joystick 0 0")
EOF
}

report="$out/report.txt"
echo "Soak: $seconds game seconds per world, seed $seed" | tee "$report"
status=0
for map in 1 2; do
  input="$out/world$map.input"
  settings="$out/world$map-settings.json"
  log="$out/world$map.log"
  make_input "$((seed + map))" >"$input"
  printf '{"map": "%s"}\n' "$map" >"$settings"
  # A trace line every minute of game time tells how far the run has got.
  "$sim" --seconds "$seconds" --seed "$((seed + map))" --settings "$settings" \
         --input "$input" --trace 3600 >"$log" 2>&1 &
  pid=$!
  echo "World 0$map (game seconds, resident MB, peak MB):" | tee -a "$report"
  while kill -0 "$pid" 2>/dev/null; do
    sleep "${SOAK_SAMPLE_SECONDS:-5}"
    rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
    peak=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
    [ -n "$rss" ] || break
    t=$( (grep -o '"t":[0-9.]*' "$log" || true) | tail -1 | cut -d: -f2)
    printf '  %8s %8.1f %8.1f\n' "${t:-0}" "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')" \
           "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')" | tee -a "$report"
  done
  if wait "$pid"; then
    grep '^summary:' "$log" | sed 's/^/  /' | tee -a "$report"
  else
    echo "  the run failed: see $log" | tee -a "$report"
    status=1
  fi
done
exit $status
