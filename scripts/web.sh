#!/usr/bin/env bash
# The game in a browser, from one command: installs the web toolchain (Debian's emscripten),
# compiles Bullet and Recast/Detour with emcc from Debian's source packages once (kept in
# build-web/deps/), builds the site into build-web/site/ and serves it.
#
# Usage: scripts/web.sh [--build-only] [--profiling] [--host H] [--port P]
#   --build-only   build the site and stop
#   --profiling    keep function names in the WebAssembly (for web/measure.py --profile)
#   --host H       the address to serve on (127.0.0.1 by default; 0.0.0.0 lets a phone on the
#                  same network open it)
#   --port P       the port (8080 by default; 0 picks a free one)
# WEB_JOBS sets the build's parallel jobs (4 by default).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-web"
deps="$build/deps"
jobs="${WEB_JOBS:-4}"
host=127.0.0.1
port=8080
build_only=0
profiling=OFF

usage() { sed -n '6,12p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; }
while [[ $# -gt 0 ]]; do
    case "$1" in
        --build-only) build_only=1 ;;
        --profiling) profiling=ON ;;
        --host) host="${2:?--host needs an address}"; shift ;;
        --port) port="${2:?--port needs a number}"; shift ;;
        -h | --help) usage; exit 0 ;;
        *) echo "web.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
    esac
    shift
done

say() { echo "web.sh: $*" >&2; }

as_root() {
    if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

# --- The toolchain -----------------------------------------------------------------------
install_packages() {  # the Debian packages missing among "$@"
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done
    [[ ${#missing[@]} -eq 0 ]] && return
    say "installing ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
}
install_packages emscripten cmake make python3 dpkg-dev xz-utils libglm-dev nlohmann-json3-dev \
    libstb-dev

# Emscripten's JavaScript tools find their modules (acorn) only through Debian's node path
# when the machine's node is not Debian's own.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
if ! emcc --version >/dev/null 2>&1; then
    say "emcc does not run: $(emcc --version 2>&1 | tail -n 1)"
    exit 1
fi

# --- Bullet and Recast/Detour from Debian's source packages ------------------------------
# Built again when the compiler or the recipe changes.
recipe="$(sha256sum "$root/cmake/web-deps/CMakeLists.txt" | cut -c1-12)"
deps_stamp="$deps/.built-$(dpkg-query -W -f='${Version}' emscripten)-$recipe"

# Adds deb-src entries mirroring the machine's own apt sources (same addresses, suites and
# keys) when apt knows of no source packages yet.
enable_source_packages() {
    if apt-cache showsrc bullet 2>/dev/null | grep -q '^Package: bullet'; then return; fi
    local added=0
    shopt -s nullglob
    for file in /etc/apt/sources.list.d/*.sources; do
        [[ $file == */parkour-web-src.sources ]] && continue
        grep -q '^Types:.*\bdeb\b' "$file" || continue
        # Keeps each stanza's own fields, with its types set to source packages.
        awk '/^Types:/ { print "Types: deb-src"; next } { print }' "$file" >>"$deps/apt-src.sources"
        echo >>"$deps/apt-src.sources"
        added=1
    done
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ -f $file && $file != */parkour-web-src.list ]] || continue
        grep -E '^deb[[:space:]]' "$file" | sed -E 's/^deb[[:space:]]/deb-src /' >>"$deps/apt-src.list" || true
        [[ -s $deps/apt-src.list ]] && added=1
    done
    shopt -u nullglob
    if [[ $added -eq 0 ]]; then
        say "no apt source to derive a deb-src entry from (/etc/apt/sources.list*)"
        exit 1
    fi
    say "adding deb-src entries beside the machine's apt sources"
    [[ -s $deps/apt-src.sources ]] &&
        as_root cp "$deps/apt-src.sources" /etc/apt/sources.list.d/parkour-web-src.sources
    [[ -s $deps/apt-src.list ]] &&
        as_root cp "$deps/apt-src.list" /etc/apt/sources.list.d/parkour-web-src.list
    rm -f "$deps/apt-src.sources" "$deps/apt-src.list"
    as_root apt-get update -qq
}

# Header-only libraries: Debian's headers, linked into one folder so that the web build does
# not put /usr/include (the machine's C library) on its include path.
link_header_libraries() {
    mkdir -p "$deps/include"
    ln -sfn /usr/include/glm "$deps/include/glm"
    ln -sfn /usr/include/nlohmann "$deps/include/nlohmann"
    ln -sfn /usr/include/stb "$deps/include/stb"
}

build_deps() {
    if [[ -f $deps_stamp ]]; then
        say "Bullet and Recast/Detour already built in $deps"
        return
    fi
    rm -f "$deps"/.built-*
    mkdir -p "$deps/src"
    enable_source_packages
    say "fetching the source packages of bullet and recastnavigation"
    rm -rf "$deps/src" && mkdir -p "$deps/src"
    (cd "$deps/src" && apt-get source -qq bullet recastnavigation >/dev/null 2>&1) || {
        say "apt-get source bullet recastnavigation failed"
        exit 1
    }
    local bullet recast
    bullet="$(find "$deps/src" -maxdepth 1 -type d -name 'bullet-*' | head -n 1)"
    recast="$(find "$deps/src" -maxdepth 1 -type d -name 'recastnavigation-*' | head -n 1)"
    say "compiling them with emcc into $deps"
    emcmake cmake -S "$root/cmake/web-deps" -B "$deps/work" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$deps" -DBULLET_SOURCE_DIR="$bullet" \
        -DRECAST_SOURCE_DIR="$recast" >/dev/null
    cmake --build "$deps/work" -j "$jobs" >/dev/null
    cmake --install "$deps/work" >/dev/null
    rm -rf "$deps/work" "$deps/src"
    touch "$deps_stamp"
}

mkdir -p "$deps"
link_header_libraries
build_deps

# --- The site ----------------------------------------------------------------------------
say "building the site into $build/site"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPARKOUR_WEB_DEPS="$deps" \
    -DPARKOUR_BUILD_TESTS=OFF -DPARKOUR_BUILD_BENCHMARKS=OFF -DPARKOUR_WEB_PROFILING="$profiling" \
    "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$jobs" --target parkour-site
say "site ready: $build/site"
[[ $build_only -eq 1 ]] && exit 0

# --- Serving -----------------------------------------------------------------------------
if [[ $host == 0.0.0.0 ]]; then
    say "serving on every network of this machine: on a phone on the same network open"
    say "  http://<this machine's address>:<port>/  ($(hostname -I 2>/dev/null | awk '{print $1}'))"
else
    say "to play on a phone on the same network, run with --host 0.0.0.0"
fi
exec python3 "$root/web/serve.py" --root "$build/site" --host "$host" --port "$port" \
    --content "$root/content"
