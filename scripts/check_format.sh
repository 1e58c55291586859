#!/usr/bin/env bash
# Fails, naming each file, when a tracked C++ file is not laid out as the root .clang-format
# says. Only C++ sources and headers count; content JSON is written by its tools.
# Usage: scripts/check_format.sh   (from anywhere; CLANG_FORMAT picks another binary)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
formatter="${CLANG_FORMAT:-clang-format-14}"
cd "$root"

if ! command -v "$formatter" >/dev/null 2>&1; then
  echo "format: $formatter is not installed; scripts/install-deps.sh installs it" >&2
  exit 1
fi

# Tracked files in a checkout; every C++ file outside the build folders in an export.
list_sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z -- '*.cpp' '*.cc' '*.h' '*.hpp'
  else
    find . \( -path './build*' -o -path './.git' \) -prune -o -type f \
      \( -name '*.cpp' -o -name '*.cc' -o -name '*.h' -o -name '*.hpp' \) -printf '%P\0'
  fi
}

# Each worker prints the name of every file whose formatted text differs from the file.
unformatted="$(list_sources | xargs -0 -r -n 16 -P "$(nproc 2>/dev/null || echo 2)" \
  sh -c 'for f; do "$0" --style=file --dry-run -Werror "$f" >/dev/null 2>&1 || echo "$f"; done' \
  "$formatter" | LC_ALL=C sort)"

if [ -n "$unformatted" ]; then
  count="$(printf '%s\n' "$unformatted" | wc -l)"
  echo "format: $count C++ file(s) differ from what .clang-format gives:" >&2
  printf '%s\n' "$unformatted" | sed 's/^/  /' >&2
  echo "format: fix them with" >&2
  echo "  git ls-files -z -- '*.cpp' '*.cc' '*.h' '*.hpp' | xargs -0 $formatter -i --style=file" >&2
  echo "format: or, for the lines of your own change only, before committing" >&2
  echo "  git clang-format-14 --binary $formatter --extensions cpp,cc,h,hpp" >&2
  exit 1
fi
echo "format: every C++ file is formatted"
