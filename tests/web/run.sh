#!/usr/bin/env bash
# The browser test as CI runs it: installs Debian's chromium when it is missing, proves the
# driver on the fixture page, builds the web site (scripts/web.sh --build-only, which installs
# emscripten and keeps the compiled libraries in build-web/deps/) and runs the touch run
# through the game in headless Chromium, then checks the web build's sound, HTTP and stored
# settings where they run (tests/web/services/run_checks.sh). Skips, saying so, only where
# chromium or emscripten cannot be installed. The run's screenshots and console stay in build-web/browser-test/.
# Usage: tests/web/run.sh   (from anywhere)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

say() { echo "web test: $*"; }

as_root() {
    if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

apt_updated=0
install_package() {  # installs Debian's package $1; fails quietly when it cannot
    installed "$1" && return 0
    say "installing $1"
    if [[ $apt_updated -eq 0 ]]; then
        as_root apt-get update -qq || return 1
        apt_updated=1
    fi
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$1" \
        >/dev/null || return 1
}

if ! install_package chromium || [[ ! -x /usr/bin/chromium ]]; then
    say "SKIPPED: chromium cannot be installed on this machine (apt-get install chromium failed)"
    exit 0
fi

say "the driver on the fixture page (tests/web/driver_selftest.py)"
python3 "$root/tests/web/driver_selftest.py"

if ! install_package emscripten; then
    say "SKIPPED the game's run: emscripten cannot be installed on this machine (apt-get install emscripten failed)"
    exit 0
fi

if [[ -d $root/build-web/deps ]]; then cached="with build-web/deps/ from an earlier build"; else cached="from scratch"; fi
say "building the site $cached (scripts/web.sh --build-only)"
if [[ ! -x $root/scripts/web.sh ]]; then
    say "FAILED: scripts/web.sh, which builds the site, is missing"
    exit 1
fi
started=$SECONDS
"$root/scripts/web.sh" --build-only
say "the web build took $((SECONDS - started)) s ($cached)"

python3 "$root/tests/web/browser_test.py" --site "$root/build-web/site" --out "$root/build-web/browser-test"

say "the web build's sound, HTTP and stored settings in the browser (tests/web/services/run_checks.sh)"
"$root/tests/web/services/run_checks.sh"
