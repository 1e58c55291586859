#!/usr/bin/env python3
"""Measures the web build's budgets in headless Chromium on a phone's viewport (844x390,
touch, device scale 3 unless --scale says otherwise): the download (wasm, JavaScript and data,
gzip-compressed), the time from the page's load to the start screen, and the logic step in the
page beside the native simulator's on the same run. Prints one JSON line; --screenshot saves
the start screen, --profile a CPU profile of the page while the player runs.

Usage: python3 web/measure.py --site build-web/site [--sim build/apps/parkour-sim]
                              [--game build/apps/parkour]
                              [--chromium chromium] [--scale S] [--play-seconds S]
                              [--screenshot FILE] [--world-screenshot FILE]
                              [--profile FILE.cpuprofile] [--top N]

The run: Play, then a finger held on the joystick in World 01 for --play-seconds. The page's
figures are the means over that window, from the running totals the page keeps (its clock is
fine-grained when the page is cross-origin isolated, as web/serve.py serves it; the report says
whether it was). "step" is the frame's logic with the sound's mix, "logic" without it; the
simulator runs the same script twice, without sound and with its mix recorded, so each
compares like with like. With --game the desktop game runs the same script in its window,
paced at 60 frames a second, and reports the same logic step as the page (`--step-times`):
the simulator's frames run back to back with nothing drawn between them, the page's and the
game's are paced and share the machine with a software GL. A profile wants the site built with
`scripts/web.sh --profiling`.
"""

import argparse
import base64
import collections
import gzip
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "tests" / "web"))
import devtools  # noqa: E402  (the browser test's DevTools client)

WIDTH, HEIGHT = 844, 390
JOYSTICK = (150, 280)  # a finger on the left half, pushed forward by 50 CSS pixels
SETTLE_SECONDS = 2.0  # after the world loads, before the window measured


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


def touch(tab, kind, x, y, finger=0):
    points = [] if kind == "touchEnd" else [{"x": x, "y": y, "id": finger}]
    tab.send("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})


def hook(tab, call):
    text = tab.evaluate(f"window.parkourHook ? String(window.parkourHook.{call}) : ''")
    return json.loads(text) if text else None


def in_world(tab):
    state = hook(tab, "state()") or {}
    return "World" in state.get("scene", "") and "LoadingGUI" not in state.get("screens", [])


# --- The page's figures -------------------------------------------------------------------
def page_window(before, after):
    """The means between two readings of the page's stats: a step (logic and sound), the logic
    alone, the sound alone, each in µs, and the frame interval in ms."""
    frames = after["frames"] - before["frames"]
    if frames <= 0:
        raise RuntimeError("the page ran no frames while it was measured")
    step = (after["step_us_total"] - before["step_us_total"]) / frames
    sound = (after["sound_us_total"] - before["sound_us_total"]) / frames
    interval = (after["frame_ms_total"] - before["frame_ms_total"]) / frames
    return {"frames": frames, "step_us": round(step, 1), "logic_us": round(step - sound, 1),
            "sound_us": round(sound, 1), "frame_ms": round(interval, 2),
            # Over the page's last 600 frames: the run's, a little before the window too.
            "step_us_p50": after.get("step_us_p50"), "logic_us_p50": after.get("logic_us_p50")}


# --- The native simulator -------------------------------------------------------------------
class Simulator:
    """The native simulator on the page's run: Play, the finger on the joystick once the
    loading screen is gone, and the same window measured. It draws nothing; with `sound` its
    mix is rendered into a recording, as the page's is into Web Audio. The window's cost is the
    difference of two runs' wall times (to its start and to its end), so the start-up and the
    loads are left out exactly; each wall time is the least of a few runs (the one other work
    on the machine disturbed least)."""

    RUNS = 5

    def __init__(self, sim):
        self.sim = str(sim)
        self.folder = tempfile.mkdtemp(prefix="parkour-measure-sim-")

    def close(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def _run(self, seconds, script, sound=False, trace=False):
        path = pathlib.Path(self.folder) / "input.txt"
        path.write_text(script)
        command = [self.sim, "--seconds", f"{seconds:.3f}", "--input", str(path)]
        if sound:
            command += ["--record-audio", str(pathlib.Path(self.folder) / "mix.wav")]
        if trace:
            command += ["--trace", "1"]
        return subprocess.run(command, capture_output=True, text=True, check=True).stdout

    def world_ready(self):
        """The game time at which the first world's loading screen has gone."""
        out = self._run(12, "1 click Play\n", trace=True)
        for line in out.splitlines():
            if line.startswith("{"):
                state = json.loads(line)
                if "World" in state.get("scene", "") and \
                        "LoadingGUI" not in state.get("screens", []):
                    return float(state["t"])
        raise RuntimeError("the simulator never showed the first world without its loading screen")

    def _wall(self, seconds, script, sound):
        summary = [line for line in self._run(seconds, script, sound).splitlines()
                   if line.startswith("summary:")][-1]
        game = float(re.search(r"game_s=([\d.]+)", summary).group(1))
        speed = float(re.search(r" speed=([\d.]+)x", summary).group(1))
        return game / speed

    def step_us(self, ready, settle, window, sound):
        """The mean wall time of a 1/60 s frame in the window, in µs."""
        script = f"1 click Play\n{ready:.3f} joystick 0 1\n"
        start, end = ready + settle, ready + settle + window
        to_start = min(self._wall(start, script, sound) for _ in range(self.RUNS))
        to_end = min(self._wall(end, script, sound) for _ in range(self.RUNS))
        return round(max(0.0, to_end - to_start) / (window * 60) * 1e6, 1)


# --- The native game in its window ----------------------------------------------------------
class NativeGame:
    """The desktop game on the page's run, in its window (SDL's offscreen driver, Mesa's
    software GL as the page's is), paced at 60 frames a second as the page is: the same logic
    step timed the same way (`--step-times`, the last ten seconds' frames), so the page's figure
    compares with what the same code costs natively under the same conditions. The simulator's
    frames run back to back with nothing drawn between them, their caches warm."""

    def __init__(self, game):
        self.game = str(game)
        self.folder = tempfile.mkdtemp(prefix="parkour-measure-game-")

    def close(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def steps(self, ready, settle, window, scale):
        script = pathlib.Path(self.folder) / "input.txt"
        script.write_text(f"1 click Play\n{ready:.3f} joystick 0 1\n")
        settings = pathlib.Path(self.folder) / "settings.json"
        settings.unlink(missing_ok=True)
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
        # The window as large as the page's drawing buffer (at most 2 pixels a CSS pixel).
        pixels = min(scale, 2.0)
        size = f"{round(WIDTH * pixels)}x{round(HEIGHT * pixels)}"
        command = [self.game, "--seconds", f"{ready + settle + window:.3f}", "--input",
                   str(script), "--settings", str(settings), "--window", size, "--step-times"]
        out = subprocess.run(command, capture_output=True, text=True, check=True, env=env).stdout
        line = [line for line in out.splitlines() if line.startswith("steps: ")][-1]
        return json.loads(line[len("steps: "):])


# --- The CPU profile ------------------------------------------------------------------------
def summarise_profile(profile, top):
    """Where the sampled time went: the main thread's busy share, the time under the game's
    frame callback, and the functions with the most time of their own and in all (µs a second
    of the window)."""
    nodes = {node["id"]: node for node in profile["nodes"]}
    parent = {}
    for node in profile["nodes"]:
        for child in node.get("children", []):
            parent[child] = node["id"]
    samples, deltas = profile.get("samples", []), profile.get("timeDeltas", [])
    # A sample stands for the time up to the next one.
    weights = deltas[1:] + [0]
    seconds = (profile["endTime"] - profile["startTime"]) / 1e6
    own = collections.Counter()
    total = collections.Counter()
    for node_id, weight in zip(samples, weights):
        name = _name(nodes[node_id])
        own[name] += weight
        seen = set()
        at = node_id
        while at is not None:
            ancestor = _name(nodes[at])
            if ancestor not in seen:
                total[ancestor] += weight
                seen.add(ancestor)
            at = parent.get(at)
    idle = sum(own[name] for name in ("(idle)", "(program)", "(garbage collector)"))
    per_second = lambda us: round(us / seconds, 1) if seconds > 0 else 0.0  # noqa: E731
    frame = next((name for name in total if re.search(r"\bFrame\(\)", name)), None)
    return {
        "seconds": round(seconds, 2),
        "busy_us_per_s": per_second(sum(own.values()) - idle),
        "frame_callback": frame,
        "frame_callback_us_per_s": per_second(total[frame]) if frame else None,
        "own_us_per_s": [[name, per_second(us)] for name, us in own.most_common(top)],
        "total_us_per_s": [[name, per_second(us)] for name, us in total.most_common(top)],
    }


def _name(node):
    frame = node["callFrame"]
    name = frame.get("functionName") or "(anonymous)"
    if frame.get("url", "").endswith(".js"):
        name += " [js]"
    return name


def profile_window(tab, seconds, path, top):
    tab.send("Profiler.enable")
    tab.send("Profiler.setSamplingInterval", {"interval": 100})  # µs
    tab.send("Profiler.start")
    time.sleep(seconds)
    profile = tab.send("Profiler.stop", timeout=120.0)["profile"]
    pathlib.Path(path).write_text(json.dumps(profile))
    return summarise_profile(profile, top)


# --- The run --------------------------------------------------------------------------------
def measure(tab, args, site, url):
    tab.send("Emulation.setDeviceMetricsOverride",
             {"width": WIDTH, "height": HEIGHT, "deviceScaleFactor": args.scale, "mobile": True,
              "screenOrientation": {"type": "landscapePrimary", "angle": 90}})
    tab.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
    tab.send("Page.enable")
    tab.send("Page.navigate", {"url": url})
    wait_for(lambda: tab.evaluate("document.readyState") == "complete", 60, "the load")
    loaded = time.monotonic()
    wait_for(lambda: tab.evaluate("!!(window.parkourHook && window.parkourHook.ready)"), 60,
             "the start screen")
    start_screen = time.monotonic() - loaded
    if args.screenshot:
        shot = tab.send("Page.captureScreenshot", {"format": "png"}, timeout=60.0)
        pathlib.Path(args.screenshot).write_bytes(base64.b64decode(shot["data"]))

    # Play, then run with a finger held on the left half, as a player would.
    play = wait_for(lambda: hook(tab, "button('Play')"), 10, "the Play button")
    touch(tab, "touchStart", play["x"], play["y"])
    touch(tab, "touchEnd", play["x"], play["y"])
    wait_for(lambda: in_world(tab), 60, "the first world, loaded")
    touch(tab, "touchStart", JOYSTICK[0], JOYSTICK[1], 1)
    touch(tab, "touchMove", JOYSTICK[0], JOYSTICK[1] - 50, 1)
    time.sleep(SETTLE_SECONDS)
    before = hook(tab, "stats()")
    profile = None
    if args.profile:
        profile = profile_window(tab, args.play_seconds, args.profile, args.top)
    else:
        time.sleep(args.play_seconds)
    after = hook(tab, "stats()")
    if args.world_screenshot:
        shot = tab.send("Page.captureScreenshot", {"format": "png"}, timeout=60.0)
        pathlib.Path(args.world_screenshot).write_bytes(base64.b64decode(shot["data"]))
    touch(tab, "touchEnd", JOYSTICK[0], JOYSTICK[1] - 50, 1)
    state = hook(tab, "state()") or {}
    report = {
        "download": download_bytes(site),
        "scale": args.scale,
        "cross_origin_isolated": tab.evaluate("self.crossOriginIsolated === true"),
        "start_screen_s": round(start_screen, 2),
        "page": page_window(before, after),
        "scene": state.get("scene"),
        "player": state.get("player"),
    }
    report["download_gzip_mb"] = round(
        sum(part["gzip"] for part in report["download"].values()) / 1e6, 2)
    if profile:
        report["profile"] = profile
    return report


def compare_native(report, sim_path, window):
    page = report["page"]
    sim = Simulator(sim_path)
    try:
        ready = sim.world_ready()
        quiet = sim.step_us(ready, SETTLE_SECONDS, window, sound=False)
        mixed = sim.step_us(ready, SETTLE_SECONDS, window, sound=True)
    finally:
        sim.close()
    report["native"] = {"logic_us": quiet, "step_us": mixed, "world_ready_s": ready}
    ratio = lambda page_us, native_us: round(page_us / native_us, 2) if page_us and native_us > 0 else None  # noqa: E731,E501
    report["ratio"] = {
        "logic": ratio(page["logic_us"], quiet),
        "step": ratio(page["step_us"], mixed),
        "logic_p50": ratio(page["logic_us_p50"], quiet),
        "step_p50": ratio(page["step_us_p50"], mixed),
    }


def compare_native_game(report, game_path, window, scale):
    page = report["page"]
    game = NativeGame(game_path)
    try:
        ready = report["native"]["world_ready_s"]
        steps = game.steps(ready, SETTLE_SECONDS, window, scale)
    finally:
        game.close()
    report["native_game"] = {"window": f"{round(WIDTH * min(scale, 2.0))}x"
                                       f"{round(HEIGHT * min(scale, 2.0))}",
                             "logic_us": steps["logic_us_mean"],
                             "logic_us_p50": steps["logic_us_p50"],
                             "step_us": steps["step_us_mean"], "step_us_p50": steps["step_us_p50"]}
    ratio = lambda page_us, native_us: round(page_us / native_us, 2) if page_us and native_us > 0 else None  # noqa: E731,E501
    report["ratio_game"] = {
        "logic": ratio(page["logic_us"], steps["logic_us_mean"]),
        "logic_p50": ratio(page["logic_us_p50"], steps["logic_us_p50"]),
        "step": ratio(page["step_us"], steps["step_us_mean"]),
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--site", default="build-web/site")
    parser.add_argument("--sim", help="the native simulator, for the step beside the page's")
    parser.add_argument("--game", help="the native game (build/apps/parkour), run in its "
                        "window on the same run, for the step beside the page's (with --sim, "
                        "which finds when the world is ready)")
    parser.add_argument("--chromium", default=devtools.find_chromium() or "chromium")
    parser.add_argument("--screenshot", help="save the start screen here (PNG)")
    parser.add_argument("--world-screenshot", help="save the world, finger still down (PNG)")
    parser.add_argument("--play-seconds", type=float, default=10.0)
    parser.add_argument("--scale", type=float, default=3.0, help="the device pixel ratio")
    parser.add_argument("--profile", help="save a CPU profile of the measured window here")
    parser.add_argument("--top", type=int, default=25, help="functions listed from the profile")
    args = parser.parse_args()
    if args.game and not args.sim:
        parser.error("--game needs --sim, which finds when the world is ready")
    site = pathlib.Path(args.site)

    server = subprocess.Popen([sys.executable, str(HERE / "serve.py"), "--root", str(site),
                               "--port", "0"], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True, start_new_session=True)
    folder = tempfile.mkdtemp(prefix="parkour-measure-")
    load_before = os.getloadavg()[0]
    try:
        url = server.stdout.readline().split()[-1]
        with devtools.Browser(args.chromium, os.path.join(folder, "profile"),
                              os.path.join(folder, "browser.log")) as browser:
            report = measure(devtools.Tab(browser), args, site, url)
        if args.sim:
            compare_native(report, args.sim, args.play_seconds)
        if args.game:
            compare_native_game(report, args.game, args.play_seconds, args.scale)
        # Other work on the machine slows the page far more than the simulator's short runs.
        report["load_average"] = [round(load, 1) for load in (load_before, os.getloadavg()[0])]
        print(json.dumps(report))
        return 0
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
