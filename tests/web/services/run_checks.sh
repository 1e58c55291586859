#!/usr/bin/env bash
# The web build's sound, HTTP and stored settings, checked where they run: compiled with emcc
# from the engine's own sources, the settings check in Node and all three in headless Chromium,
# each against a loopback server of its own (tests/web/services/check_server.py).
#
#   tests/web/services/run_checks.sh [--out DIR]
#
# DIR (default build-web/service-checks) holds the built checks and each run's logs. Exits 0
# when every check passes, 1 when one fails. Installs emscripten and chromium with apt-get when
# they are missing, and skips (exit 0, with a message) only where they cannot be installed.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
out="$root/build-web/service-checks"
while [[ $# -gt 0 ]]; do
    case "$1" in
        --out) out="$2"; shift 2 ;;
        *) echo "usage: $0 [--out DIR]" >&2; exit 2 ;;
    esac
done

# Debian's emcc runs on node; a node that is not Debian's own finds acorn only through this.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

ensure() {  # ensure COMMAND PACKAGE
    command -v "$1" >/dev/null 2>&1 && return 0
    if [[ $(id -u) -eq 0 ]] && command -v apt-get >/dev/null 2>&1; then
        echo "Installing $2 for the web service checks"
        apt-get install -y "$2" >/dev/null 2>&1 ||
            { apt-get update >/dev/null 2>&1 && apt-get install -y "$2" >/dev/null 2>&1; } || true
    fi
    command -v "$1" >/dev/null 2>&1
}
if ! ensure em++ emscripten || ! ensure node nodejs; then
    echo "SKIP web service checks: emscripten cannot be installed here"
    exit 0
fi
browser="$(command -v chromium || command -v chromium-browser || true)"
if [[ -z "$browser" ]] && ensure chromium chromium; then browser="$(command -v chromium)"; fi

mkdir -p "$out/include" "$out/site"
# Debian's header-only libraries, without the rest of /usr/include (the web has its own libc).
ln -sfn /usr/include/glm "$out/include/glm"
ln -sfn /usr/include/nlohmann "$out/include/nlohmann"
shim="$root/cmake/web-include"
if [[ ! -f "$shim/coroutine" ]]; then
    # The web build's <coroutine>: this emscripten keeps it under std::experimental.
    shim="$out/shim"
    mkdir -p "$shim"
    cat >"$shim/coroutine" <<'EOF'
#pragma once
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
EOF
fi

includes=(-isystem "$shim" -isystem "$out/include" -isystem /usr/include/stb
          -I"$root/engine/net/src" -I"$root/engine/audio/src" -I"$here")
for folder in "$root"/engine/*/include; do includes+=(-I"$folder"); done
# The engine reads its JSON with exceptions: the web build catches them, with WebAssembly's own.
flags=(-std=c++20 -O1 -fwasm-exceptions -Wall -Wextra -Werror)
# Objects of other flags are not mixed in: each set of flags keeps a folder of its own.
obj="$out/obj-$(echo "${flags[*]}" | sha256sum | cut -c1-8)"
mkdir -p "$obj"

objects=()
compile() {  # compile SOURCE...: their objects in `objects`, each rebuilt when it is older
    local source object
    objects=()
    for source in "$@"; do
        object="$obj/$(echo "${source#"$root"/}" | tr '/' '_').o"
        if [[ ! -f "$object" || "$source" -nt "$object" ]]; then
            em++ "${flags[@]}" "${includes[@]}" -c "$source" -o "$object"
        fi
        objects+=("$object")
    done
}

engine="$root/engine"
base=("$engine/base/src/log.cpp" "$engine/base/src/assert.cpp")
compile "${base[@]}" "$engine/json/src/json_reader.cpp" \
    "$engine"/settings/src/{settings_store,file_settings,browser_storage}.cpp \
    "$here/settings_check.cpp"
settings_objects=("${objects[@]}")
compile "${base[@]}" "$engine"/net/src/{http_web,http_requests,http_address,picture_decoder}.cpp \
    "$here/http_check.cpp"
http_objects=("${objects[@]}")
compile "${base[@]}" \
    "$engine"/audio/src/{web_audio_output,voice_renderer,pcm_wav,sound_decode_web,sound_file}.cpp \
    "$here/audio_check.cpp"
audio_objects=("${objects[@]}")

link=(-O1 -fwasm-exceptions)
em++ "${link[@]}" "${settings_objects[@]}" -lidbfs.js -o "$out/site/settings_check.js"
em++ "${link[@]}" "${http_objects[@]}" -sFETCH=1 -sFETCH_SUPPORT_INDEXEDDB=0 \
    -o "$out/site/http_check.js"
em++ "${link[@]}" "${audio_objects[@]}" --preload-file "$root/content/audio@/content/audio" \
    -o "$out/site/audio_check.js"
cp "$here/check.html" "$out/site/check.html"

failed=0
echo "== settings (Node)"
# Node 18+ has a fetch of its own, which this emscripten would load the wasm with by path.
node_flags=()
node --help 2>/dev/null | grep -q -- --no-experimental-fetch && node_flags+=(--no-experimental-fetch)
(cd "$out/site" && node "${node_flags[@]}" settings_check.js) >"$out/settings-node.log" 2>&1 || true
cat "$out/settings-node.log"
grep -q "^PASS settings" "$out/settings-node.log" || failed=1

if [[ -z "$browser" ]]; then
    echo "SKIP the browser runs: chromium cannot be installed here"
    exit "$failed"
fi

in_browser() {  # in_browser NAME [--isolated]: serves the site, opens the check, waits for its verdict
    local name="$1" run="$out/run-$1${2:+-isolated}"
    rm -rf "$run"
    mkdir -p "$run"
    python3 "$here/check_server.py" --root "$out/site" --timeout 60 ${2:+"$2"} >"$run/server.log" 2>&1 &
    local server=$!
    for _ in $(seq 100); do grep -q "^Serving on" "$run/server.log" && break; sleep 0.1; done
    local url
    url="$(head -1 "$run/server.log" | sed 's/^Serving on //')"
    local sandbox=()
    [[ $(id -u) -eq 0 ]] && sandbox=(--no-sandbox)  # Chromium refuses its sandbox as root
    "$browser" --headless=new "${sandbox[@]}" --no-first-run --user-data-dir="$run/profile" \
        --autoplay-policy=no-user-gesture-required --use-angle=swiftshader \
        --enable-unsafe-swiftshader "${url}check.html?check=$name" >"$run/browser.log" 2>&1 &
    local chromium=$!
    local status=0
    wait "$server" || status=$?
    kill "$chromium" 2>/dev/null || true
    wait "$chromium" 2>/dev/null || true
    tail -n +2 "$run/server.log"
    return "$status"
}

for check in settings_check http_check audio_check; do
    echo "== ${check%_check} (Chromium)"
    in_browser "$check" || failed=1
done
# Cross-origin isolated, as web/serve.py serves the game, the sound goes through the worklet.
echo "== audio, cross-origin isolated (Chromium)"
in_browser audio_check --isolated || failed=1
exit "$failed"
