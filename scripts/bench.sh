#!/usr/bin/env bash
# Measures the figures the README gives and prints its tables, so they are remeasured rather
# than edited: World 01's load, the bots beside the stock crowd per window of play, the motor
# beside Bullet's kinematic controller, the simulator's speeds, and a drawn frame.
# Usage: scripts/bench.sh   (Release build into build/; BENCH_REPETITIONS=5, BENCH_JOBS=4,
#                            BENCH_SIM_RUNS=5 by default)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
reps="${BENCH_REPETITIONS:-5}"
jobs="${BENCH_JOBS:-4}"
sim_runs="${BENCH_SIM_RUNS:-5}"
out="$(mktemp -d "${TMPDIR:-/tmp}/parkour-bench.XXXXXX")"
trap 'rm -rf "$out"' EXIT

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPARKOUR_BUILD_BENCHMARKS=ON \
      -DPARKOUR_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target bots_benchmark motor_benchmark audio_benchmark \
      render_benchmark parkour-sim >/dev/null

run_benchmark() {  # name, filter: medians of the repetitions into $out/name.json
    echo "running $1 ($reps repetitions)..." >&2
    "$build/benchmarks/$1" --benchmark_filter="$2" --benchmark_repetitions="$reps" \
        --benchmark_report_aggregates_only=true --benchmark_min_time=0.2 \
        --benchmark_out="$out/$1.json" --benchmark_out_format=json >/dev/null
}
run_benchmark bots_benchmark '.'
run_benchmark motor_benchmark 'BM_MotorBesideBulletKinematic'
run_benchmark audio_benchmark 'BM_LoadShippedClips'

echo "running parkour-sim ($sim_runs runs of 120 s, World 01 with its bots)..." >&2
for i in $(seq "$sim_runs"); do
    "$build/apps/parkour-sim" --seconds 120 | tail -n 1 >>"$out/sim.txt"
done

python3 - "$out" <<'EOF'
import json, pathlib, re, statistics, sys

out = pathlib.Path(sys.argv[1])


def medians(name):
    runs = json.loads((out / f"{name}.json").read_text())["benchmarks"]
    found = {}
    for run in runs:  # the median of the repetitions, or the one run there is
        if run.get("aggregate_name") == "median" or run.get("repetitions", 1) <= 1:
            found[run["run_name"].replace("/manual_time", "")] = run
    return found


bots = medians("bots_benchmark")
load = bots["BM_World01LoadWithNavigation/real_time"]
build = bots["BM_World01NavigationBuild/real_time"]
print("World 01's load with its navigation build (bots_benchmark, median):")
print()
print("| figure | time | builds |")
print("|---|---|---|")
print(f"| load with the navigation build | {load['real_time']:.1f} ms | {load['builds']:.0f} "
      f"for {load['surfaces']:.0f} surfaces |")
print(f"| the navigation build alone | {build['real_time']:.1f} ms | {build['surfaces']:.0f} |")
print()
print("Bots beside the stock crowd, per agent and frame, running bots only (bots_benchmark):")
print()
print("| agents | window | bot | crowd, medium avoidance | ratio | crowd, default | ratio |")
print("|---|---|---|---|---|---|---|")
for n in (8, 32, 128):
    for seconds in (5, 15, 60):
        bot = bots.get(f"BM_BotsWindow/{n}/{seconds}")
        medium = bots.get(f"BM_StockCrowdWindow/{n}/{seconds}/1")
        stock = bots.get(f"BM_StockCrowdWindow/{n}/{seconds}/3")
        if not (bot and medium and stock):
            continue
        b, m, s = bot["per_agent_us"], medium["per_agent_us"], stock["per_agent_us"]
        print(f"| {n} | {seconds} s | {b:.2f} µs | {m:.2f} µs | {b / m:.2f} | {s:.2f} µs "
              f"| {b / s:.2f} |")
print()
motor = medians("motor_benchmark")
print("The motor beside Bullet's kinematic character controller, per step (motor_benchmark):")
print()
print("| characters | our motor | Bullet's | ratio | tunnelled of 10 runs at 9-120 m/s, ours | Bullet's |")
print("|---|---|---|---|---|---|")
for n in (1, 10):
    run = motor.get(f"BM_MotorBesideBulletKinematic/{n}")
    if not run:
        continue
    first = run["bullet_tunnels_from_mps"]
    theirs = f"{run['bullet_tunnelled_of_10']:.0f}" + (f" (from {first:.0f} m/s)" if first else "")
    print(f"| {n} | {run['ours_us']:.2f} µs | {run['bullet_us']:.2f} µs | {run['ratio']:.2f} "
          f"| {run['ours_tunnelled_of_10']:.0f} | {theirs} |")
print()
audio = medians("audio_benchmark")
decoded, measured = audio["BM_LoadShippedClips/1"], audio["BM_LoadShippedClips/0"]
print("Loading the shipped sound clips (audio_benchmark, CPU time):")
print()
print("| clips | decoded (a sound output) | measured only (no output: the simulator) |")
print("|---|---|---|")
print(f"| {decoded['clips']:.0f} | {decoded['cpu_time']:.2f} ms | {measured['cpu_time']:.2f} ms |")
print()
speeds = {"speed": [], "play_speed": [], "race_speed": []}
for line in (out / "sim.txt").read_text().splitlines():
    for key in speeds:
        match = re.search(rf"\b{key}=([0-9.]+)x", line)
        if match:
            speeds[key].append(float(match.group(1)))
print("The simulator, 120 s from start-up into World 01 with its bots "
      f"(parkour-sim, median of {len(speeds['speed'])} runs):")
print()
print("| summary figure | game time over wall time |")
print("|---|---|")
for key, values in speeds.items():
    if values:
        print(f"| `{key}` | {statistics.median(values):,.0f}x |")
EOF

echo
echo "A drawn frame of World 01 (render_benchmark; see the README's \"Frame time\"):"
# A second at least per repetition: the first frames after the settling still build the
# static batch and make text.
SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" "$build/benchmarks/render_benchmark" \
    --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
    --benchmark_min_time=1 2>/dev/null |
    grep -E "^BM_" | grep -vE "_(mean|stddev|cv)\b" || true
