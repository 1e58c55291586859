#!/usr/bin/env python3
"""Measures the web build's budgets in headless Chromium on a phone's viewport (844x390,
device scale 3, touch): the download (wasm, JavaScript and data, gzip-compressed), the time
from the page's load to the start screen, and the logic step in the page beside the native
simulator's on the same kind of run. Prints one JSON line; --screenshot saves the start screen.

Usage: python3 web/measure.py --site build-web/site [--sim build/apps/parkour-sim]
                              [--chromium chromium] [--screenshot FILE]
                              [--world-screenshot FILE] [--play-seconds S]
Drives Chromium through its DevTools protocol with a small client of its own (no packages).
"""

import argparse
import base64
import gzip
import json
import os
import pathlib
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import urllib.request

HERE = pathlib.Path(__file__).resolve().parent


class DevTools:
    """Just enough of a WebSocket client for the DevTools protocol: text frames, masked."""

    def __init__(self, url):
        match = re.match(r"ws://([^:/]+):(\d+)(/.*)", url)
        host, port, path = match.group(1), int(match.group(2)), match.group(3)
        self.sock = socket.create_connection((host, port), timeout=30)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall((f"GET {path} HTTP/1.1\r\nHost: {host}:{port}\r\nUpgrade: websocket\r\n"
                           f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
                           "Sec-WebSocket-Version: 13\r\n\r\n").encode())
        answer = b""
        while b"\r\n\r\n" not in answer:
            answer += self.sock.recv(4096)
        if b" 101 " not in answer.split(b"\r\n", 1)[0]:
            raise RuntimeError("DevTools refused the connection")
        self.pending = answer.split(b"\r\n\r\n", 1)[1]
        self.next_id = 0

    def _read(self, count):
        while len(self.pending) < count:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise RuntimeError("DevTools closed the connection")
            self.pending += chunk
        data, self.pending = self.pending[:count], self.pending[count:]
        return data

    def _receive(self):
        message = b""
        while True:
            head = self._read(2)
            length = head[1] & 0x7F
            if length == 126:
                length = struct.unpack(">H", self._read(2))[0]
            elif length == 127:
                length = struct.unpack(">Q", self._read(8))[0]
            message += self._read(length)
            if head[0] & 0x80:
                return json.loads(message)

    def call(self, method, **params):
        self.next_id += 1
        payload = json.dumps({"id": self.next_id, "method": method, "params": params}).encode()
        mask = os.urandom(4)
        header = bytes([0x81])
        if len(payload) < 126:
            header += bytes([0x80 | len(payload)])
        elif len(payload) < 65536:
            header += bytes([0x80 | 126]) + struct.pack(">H", len(payload))
        else:
            header += bytes([0x80 | 127]) + struct.pack(">Q", len(payload))
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        self.sock.sendall(header + mask + masked)
        while True:
            reply = self._receive()
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                return reply.get("result", {})

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True)
        return result.get("result", {}).get("value")


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_for(condition, seconds, what):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise RuntimeError(f"timed out waiting for {what}")


def download_bytes(site):
    sizes = {}
    for name in ("parkour.wasm", "parkour.js", "parkour.data"):
        raw = (site / name).read_bytes()
        sizes[name] = {"bytes": len(raw), "gzip": len(gzip.compress(raw, 9))}
    return sizes


def touch(devtools, kind, x, y, finger=0):
    points = [] if kind == "touchEnd" else [{"x": x, "y": y, "id": finger}]
    devtools.call("Input.dispatchTouchEvent", type=kind, touchPoints=points)


def native_play(sim, seconds):
    # The simulator draws nothing: its wall time is the logic's. Its play speed (game seconds
    # a wall second, in the world with its player, the loads left out) gives the logic's cost
    # a game second; a 1/60 s frame's step is that over 60.
    # As in the page: Play pressed, then a finger on the joystick once the world is in.
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as script:
        script.write("1 click Play\n14 joystick 0 1\n")
    try:
        out = subprocess.run([str(sim), "--seconds", str(seconds), "--input", script.name],
                             capture_output=True, text=True, check=True).stdout
    finally:
        os.unlink(script.name)
    summary = [line for line in out.splitlines() if line.startswith("summary:")][-1]
    speed = float(re.search(r"play_speed=([\d.]+)x", summary).group(1))
    return 1e6 / speed if speed > 0 else 0.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--site", default="build-web/site")
    parser.add_argument("--sim", help="the native simulator, for the step beside the page's")
    parser.add_argument("--chromium", default=shutil.which("chromium") or "chromium")
    parser.add_argument("--screenshot", help="save the start screen here (PNG)")
    parser.add_argument("--world-screenshot", help="save the world, finger still down (PNG)")
    parser.add_argument("--play-seconds", type=float, default=10.0)
    parser.add_argument("--scale", type=float, default=3.0, help="the device pixel ratio")
    args = parser.parse_args()
    site = pathlib.Path(args.site)

    server = subprocess.Popen([sys.executable, str(HERE / "serve.py"), "--root", str(site),
                               "--port", "0"], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True)
    profile = tempfile.mkdtemp(prefix="parkour-measure-")
    browser = None
    try:
        url = server.stdout.readline().split()[-1]
        port = free_port()
        browser = subprocess.Popen(
            [args.chromium, "--headless=new", "--no-sandbox", "--use-angle=swiftshader",
             "--enable-unsafe-swiftshader", f"--remote-debugging-port={port}",
             f"--user-data-dir={profile}", "--window-size=844,390", "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        targets = wait_for(lambda: _targets(port), 20, "Chromium's DevTools")
        page = next(t for t in targets if t.get("type") == "page")
        devtools = DevTools(page["webSocketDebuggerUrl"])
        devtools.call("Emulation.setDeviceMetricsOverride", width=844, height=390,
                      deviceScaleFactor=args.scale, mobile=True,
                      screenOrientation={"type": "landscapePrimary", "angle": 90})
        devtools.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        devtools.call("Page.enable")
        devtools.call("Page.navigate", url=url)
        wait_for(lambda: devtools.evaluate("document.readyState") == "complete", 60, "the load")
        loaded = time.monotonic()
        wait_for(lambda: devtools.evaluate("window.parkourHook && window.parkourHook.ready"), 60,
                 "the start screen")
        start_screen = time.monotonic() - loaded
        if args.screenshot:
            shot = devtools.call("Page.captureScreenshot", format="png")
            pathlib.Path(args.screenshot).write_bytes(base64.b64decode(shot["data"]))

        # Play, then run with a finger held on the left half, as a player would.
        play = json.loads(wait_for(lambda: devtools.evaluate("parkourHook.button('Play')"), 10,
                                   "the Play button"))
        touch(devtools, "touchStart", play["x"], play["y"])
        touch(devtools, "touchEnd", play["x"], play["y"])
        wait_for(lambda: _in_world(devtools), 60, "the first world, loaded")
        touch(devtools, "touchStart", 150, 280, 1)
        touch(devtools, "touchMove", 150, 230, 1)
        time.sleep(args.play_seconds)
        if args.world_screenshot:
            shot = devtools.call("Page.captureScreenshot", format="png")
            pathlib.Path(args.world_screenshot).write_bytes(base64.b64decode(shot["data"]))
        touch(devtools, "touchEnd", 150, 230, 1)
        stats = json.loads(devtools.evaluate("parkourHook.stats()"))
        state = json.loads(devtools.evaluate("parkourHook.state()"))
        report = {"download": download_bytes(site), "scale": args.scale,
                  "start_screen_s": round(start_screen, 2),
                  "page_steps": stats,
                  "scene": state.get("scene"), "player": state.get("player")}
        report["download_gzip_mb"] = round(
            sum(part["gzip"] for part in report["download"].values()) / 1e6, 2)
        if args.sim:
            native_per_second = native_play(args.sim, args.play_seconds + 20)
            report["native_step_us_mean"] = round(native_per_second / 60, 1)
            report["step_ratio"] = (round(stats["step_us_mean"] / (native_per_second / 60), 2)
                                    if native_per_second else None)
            # A slowly drawing browser runs fewer, longer frames: per second of game time the
            # two compare whatever the frame rate.
            if stats.get("frame_ms_mean") and native_per_second:
                web_per_second = stats["step_us_mean"] / (stats["frame_ms_mean"] / 1000)
                report["per_game_second_ratio"] = round(web_per_second / native_per_second, 2)
        print(json.dumps(report))
        return 0
    finally:
        if browser:
            browser.terminate()
            browser.wait()
        server.terminate()
        server.wait()
        shutil.rmtree(profile, ignore_errors=True)


def _in_world(devtools):
    state = json.loads(devtools.evaluate("parkourHook.state()") or "{}")
    return "World" in state.get("scene", "") and "LoadingGUI" not in state.get("screens", [])


def _targets(port):
    try:
        with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=2) as answer:
            return json.loads(answer.read())
    except OSError:
        return None


if __name__ == "__main__":
    sys.exit(main())
