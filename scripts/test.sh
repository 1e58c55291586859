#!/usr/bin/env bash
# Checks the C++ formatting, builds every test and benchmark with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs the tests (the benchmarks are only built, so none rots),
# then builds the web site and runs the browser test, a touch run through it in headless
# Chromium (tests/web/run.sh).
# Usage: scripts/test.sh   (from anywhere; installs missing Debian packages first)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"

# A formatting mistake fails the run at the end, after the tests have had their say.
format_status=0
"$root/scripts/check_format.sh" || format_status=1

jobs="$(nproc 2>/dev/null || echo 2)"
build="$root/build-tests"
# Warnings are errors here, so CI (which runs this script) fails on a new warning.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DPARKOUR_SANITIZE=ON -DPARKOUR_WERROR=ON \
      -DPARKOUR_BUILD_TESTS=ON -DPARKOUR_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
cd "$build"
# In a random order, so a case that passes only after another shows; then each executable once
# as a single process, so state one case leaves to the next shows too.
ctest --output-on-failure --schedule-random -j "$jobs"
"$root/scripts/test-binaries.sh" "$build" "$jobs"

# The game in a phone's browser; a failure here fails the run at the end, after the fuzzers.
web_status=0
WEB_JOBS="$jobs" "$root/tests/web/run.sh" || web_status=1

# The fuzz targets, about 30 s each on their corpora, when clang is there.
"$root/scripts/fuzz.sh"
if [[ $web_status -ne 0 ]]; then
    echo "test.sh: the browser test failed (see above)" >&2
    exit 1
fi
exit "$format_status"
