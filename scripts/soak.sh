#!/usr/bin/env bash
# Soak run: plays each world for a long stretch of game time (2 hours unless told) with random
# input, in the simulator built with AddressSanitizer and UndefinedBehaviorSanitizer, and
# checks that the player stays in the world and that memory levels off.
#
# The random player dies often; the input presses Revive whenever the offer may be open and
# Play whenever the start screen may be showing, so a death or a restart puts it back in the
# world within seconds. Every sample (one a second of real time) must find the world loaded
# (a restart still under way is allowed for SOAK_RESTART_SECONDS of game time), the run must
# last its whole game time and reach every tenth of it while sampled, and the resident memory
# from the end of the warm-up (the first SOAK_WARMUP_PERCENT of the run) must not grow by more
# than SOAK_MAX_GROWTH_MB. Not part of CI: it takes a minute or two of real time per world.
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
sample_seconds="${SOAK_SAMPLE_SECONDS:-1}"
# A trace line every half second of game time: every death shows (the offer waits a second).
trace_frames=30

# Random play: run in a random direction, jump (sometimes twice), crouch, turn the camera; and
# every 3 seconds press Revive and Play (a press where there is no such button only warns).
make_input() {
  python3 - "$seconds" "$1" <<'EOF'
import random, sys
seconds, seed = float(sys.argv[1]), int(sys.argv[2])
rng = random.Random(seed)
events = []
t = 0.0
while t < seconds:
    t += rng.uniform(0.2, 2.5)
    pick = rng.random()
    if pick < 0.35:
        events.append((t, f"joystick {rng.uniform(-1, 1):.3f} {rng.uniform(-1, 1):.3f}"))
    elif pick < 0.6:
        events.append((t, "key Space"))
        if rng.random() < 0.4:
            events.append((t + 0.2, "key Space"))
    elif pick < 0.7:
        events.append((t, "key C"))
    elif pick < 0.9:
        events.append((t, f"drag {rng.uniform(-80, 80):.1f} {rng.uniform(-20, 20):.1f}"))
    else:
        events.append((t, "joystick 0 0"))
# The revive offer opens a second after a death and counts down for five.
press = 1.0
while press < seconds:
    events.append((press, "click Play"))
    events.append((press + 1.5, "click ReviveButton"))
    press += 3.0
for when, what in sorted(events, key=lambda event: event[0]):
    print(f"{when:.3f} {what}")
EOF
}

# Judges one world's run from its samples and log; prints its report lines, exit 1 on failure.
judge() {
  python3 - "$@" <<'EOF'
import json, re, sys
log_path, samples_path, world, asked, run_ok = sys.argv[1:6]
asked = float(asked)
warmup = float(sys.argv[6]) / 100.0
max_growth = float(sys.argv[7])
restart_grace = float(sys.argv[8])
trace_step = float(sys.argv[9])
failures = []

trace, summary, revives, plays, restarts = [], None, 0, 0, 0
with open(log_path, errors="replace") as log:
    for line in log:
        if line.startswith("{"):
            try:
                trace.append(json.loads(line))
            except ValueError:
                pass
        elif line.startswith("summary:"):
            summary = line.strip()
        elif '"ReviveButton"' in line and line.rstrip().endswith(", clicked"):
            revives += 1
        elif '"Play"' in line and line.rstrip().endswith(", clicked"):
            plays += 1
        elif line.rstrip().endswith("scene loaded: StartScene"):
            restarts += 1
restarts = max(restarts - 1, 0)  # the first is the start itself

if run_ok != "0":
    failures.append("the simulator failed")
game_s = float(re.search(r"game_s=([0-9.]+)", summary).group(1)) if summary else 0.0
if game_s + 1e-6 < asked:
    failures.append(f"the run ended after {game_s:.1f} of {asked:.1f} game seconds")

in_world = [line for line in trace if world in line.get("scenes", [])]
played = len(in_world) * trace_step
deaths, alive_before = 0, True
for line in in_world:
    if alive_before and not line.get("alive", True):
        deaths += 1
    alive_before = line.get("alive", True)

# Samples: game seconds, resident and peak kB, whether the world was loaded.
samples = []
with open(samples_path) as lines:
    for line in lines:
        t, rss, hwm, loaded = line.split()
        samples.append((float(t), int(rss), int(hwm), loaded == "1"))
last_in_world = None
world_times = [line["t"] for line in in_world]
for t, rss, hwm, loaded in samples:
    if loaded or t < restart_grace:
        continue
    # A restart under way: the world was there a moment ago and Play is pressed again soon.
    recent = [w for w in world_times if w <= t]
    if recent and t - recent[-1] <= restart_grace:
        continue
    failures.append(f"at {t:.1f} game seconds the world was not loaded")
    break

deciles = []
for tenth in range(11):
    due = asked * tenth / 10
    hit = next((s for s in samples if s[0] >= due), None) if tenth < 10 else (
        samples[-1] if samples and samples[-1][0] >= asked * 0.95 else None)
    deciles.append(hit)
missing = [str(tenth * 10) for tenth, hit in enumerate(deciles) if hit is None]
if missing:
    failures.append("no sample at " + ", ".join(missing) + " % of the run (" +
                    f"{len(samples)} samples: run longer or lower SOAK_SAMPLE_SECONDS)")

settled = [s for s in samples if s[0] >= asked * warmup]
growth = 0.0
if settled:
    growth = (max(s[1] for s in settled) - settled[0][1]) / 1024.0
    if growth > max_growth:
        failures.append(f"resident memory grew {growth:.1f} MB after the warm-up "
                        f"(more than {max_growth:.0f} MB)")

print(f"  played {played:.0f} of {game_s:.0f} game seconds in {world} "
      f"({100 * played / game_s if game_s else 0:.1f} %); deaths {deaths}, revives {revives}, "
      f"restarts {restarts}, Play pressed {plays}")
print("  memory at each tenth (game seconds: resident MB, peak MB):")
for tenth, hit in enumerate(deciles):
    if hit:
        print(f"    {tenth * 10:3d} %  {hit[0]:8.0f} s: {hit[1] / 1024:7.1f} {hit[2] / 1024:7.1f}")
print(f"  growth after the first {warmup * 100:.0f} %: {growth:.1f} MB")
if summary:
    print("  " + summary)
for failure in failures:
    print("  FAILED: " + failure)
sys.exit(1 if failures else 0)
EOF
}

report="$out/report.txt"
echo "Soak: $seconds game seconds per world, seed $seed" | tee "$report"
status=0
for map in 1 2; do
  world="World 0$map"
  input="$out/world$map.input"
  settings="$out/world$map-settings.json"
  log="$out/world$map.log"
  samples="$out/world$map.samples"
  make_input "$((seed + map))" >"$input"
  printf '{"map": "%s"}\n' "$map" >"$settings"
  : >"$samples"
  "$sim" --seconds "$seconds" --seed "$((seed + map))" --settings "$settings" \
         --input "$input" --trace "$trace_frames" >"$log" 2>&1 &
  pid=$!
  echo "$world:" | tee -a "$report"
  while kill -0 "$pid" 2>/dev/null; do
    sleep "$sample_seconds"
    rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
    peak=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
    [ -n "$rss" ] && [ -n "$peak" ] || break
    last=$( (tail -n 64 "$log" | grep '^{' || true) | tail -1)
    t=$(printf '%s' "$last" | grep -o '"t":[0-9.]*' | cut -d: -f2 || true)
    [ -n "$t" ] || continue  # nothing traced yet
    loaded=0
    if printf '%s' "$last" | grep -o '"scenes":\[[^]]*\]' | grep -q "\"$world\""; then
      loaded=1
    fi
    echo "$t $rss $peak $loaded" >>"$samples"
  done
  run_ok=0
  wait "$pid" || run_ok=$?
  if ! judge "$log" "$samples" "$world" "$seconds" "$run_ok" \
       "${SOAK_WARMUP_PERCENT:-20}" "${SOAK_MAX_GROWTH_MB:-16}" \
       "${SOAK_RESTART_SECONDS:-10}" "$(awk -v f="$trace_frames" 'BEGIN { print f / 60 }')" \
       | tee -a "$report"; then
    status=1
  fi
  [ "$run_ok" = 0 ] || echo "  see $log" | tee -a "$report"
done
exit $status
