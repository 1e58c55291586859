#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each for a while on its
# committed corpus (tests/fuzz/corpus/<target>/). New inputs the runs find go to
# build-fuzz/corpus/<target>/, not into the repository; a crash stops the script with the
# fuzzer's report and leaves the input that caused it in build-fuzz/findings/.
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET]   (30 unless given; skipped without clang)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-${FUZZ_SECONDS:-30}}"
build="$root/build-fuzz"
targets=(json_reader_fuzz settings_loader_fuzz input_script_fuzz remote_document_fuzz content_fuzz
         picture_fuzz)

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ is not installed; the fuzz targets are skipped"
  exit 0
fi
jobs="$(nproc 2>/dev/null || echo 2)"
# Optimised a little, as fuzzing wants many runs a second; assertions stay on.
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_C_FLAGS=-O1 -DCMAKE_CXX_FLAGS=-O1 -DPARKOUR_SANITIZE=ON -DPARKOUR_FUZZ=ON \
      -DPARKOUR_BUILD_TESTS=OFF -DPARKOUR_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
mkdir -p "$build/findings"
for target in "${targets[@]}"; do
  work="$build/corpus/$target"
  mkdir -p "$work"
  echo "fuzz: $target for ${seconds}s"
  if ! "$build/tests/fuzz/$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=3072 \
       -print_final_stats=1 -artifact_prefix="$build/findings/$target-" \
       "$work" "$root/tests/fuzz/corpus/$target" >"$build/$target.log" 2>&1; then
    tail -n 60 "$build/$target.log"
    echo "fuzz: $target failed; its input is in $build/findings/"
    exit 1
  fi
  grep -E '^stat::number_of_executed_units|^Done' "$build/$target.log" | sed "s/^/  /"
done
