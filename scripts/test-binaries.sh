#!/usr/bin/env bash
# Runs each test executable of a build once as one whole process, its cases in a shuffled
# order. CTest gives every case a process of its own, so state a case leaves behind (a static,
# a subscriber, a file) never reaches another there; here it does, and the case it breaks fails.
# The executables run side by side; each one's output is in BUILD/whole-binaries/<name>.log.
# Usage: scripts/test-binaries.sh BUILD_FOLDER [JOBS]   (the sanitizer variables as for CTest)
set -euo pipefail
build="$(cd "${1:?usage: scripts/test-binaries.sh BUILD_FOLDER [JOBS]}" && pwd)"
jobs="${2:-2}"
logs="$build/whole-binaries"
rm -rf "$logs"
mkdir -p "$logs"

run_one() {
  local binary="${1%%|*}" environment="${1#*|}"
  local name log seed=$((RANDOM % 99999 + 1))
  name="$(basename "$binary")"
  log="$logs/$name.log"
  # shellcheck disable=SC2086  # the environment is a list of NAME=value words
  if (cd "$(dirname "$binary")" &&
      env $environment timeout 1800 "$binary" --gtest_shuffle --gtest_random_seed="$seed" \
        --gtest_brief=1) >"$log" 2>&1; then
    echo "one process: $name passed (order seed $seed)"
  else
    echo "one process: $name FAILED in the order of seed $seed (again: $binary" \
         "--gtest_shuffle --gtest_random_seed=$seed)"
    tail -n 80 "$log"
    return 1
  fi
}
export -f run_one
export logs

# The apps' executables are listed last and take longest: start them first.
tac "$build/test-binaries.txt" | grep -v '^$' |
  xargs -d '\n' -n 1 -P "$jobs" bash -c 'run_one "$1"' _
