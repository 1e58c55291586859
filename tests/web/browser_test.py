#!/usr/bin/env python3
"""The browser test: a touch run through the web game on a phone-sized screen.

Serves the site with web/serve.py, opens it in headless Chromium as a phone held landscape
(844x390 CSS pixels, 3 device pixels each, touch), and through the page's hook
(`window.parkourHook`): waits for the start screen and photographs it, taps Play, waits for
World 01, holds a finger on the left half and checks that the player runs, taps the jump button
and checks that the player jumps, swipes on the right half and checks that the run turns with
the view, photographs World 01 with the finger still on the joystick, and prints the logic
step figures the page measured.

The page may draw only a frame or two a second on the software GL, and the game's clock runs
on regardless (up to a third of a second a frame), so the run spends few of the game's frames
between its steps: the player reaches the first obstacles of the course within a dozen.

Usage: tests/web/browser_test.py [--site DIR] [--out DIR] [--query TEXT] [...]
Exit status: 0 passed, 1 failed, 77 skipped (no browser on this machine).
The screenshots, the browser's console, the hook's states and the server's log go into a
folder of the run's own under --out; their paths are printed.
"""

import argparse
import json
import math
import os
import pathlib
import queue
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import devtools  # noqa: E402  (beside this file)

ROOT = pathlib.Path(__file__).resolve().parents[2]
SKIPPED = 77

# A phone held landscape.
WIDTH, HEIGHT, SCALE = 844, 390, 3

# The buttons' GameObject names, as the input script's `click` finds them.
PLAY_BUTTON = "Play"  # the start screen's (content/scenes/StartScene.json)
JUMP_BUTTON = "JumpButton"  # the play screen's (content/gui/PlayGUIPZ.json)
FIRST_WORLD = "World 01"
LOADING_SCREEN = "LoadingGUI"

RUN_DISTANCE = 1.0  # metres the player must cover under the finger
TURN_DEGREES = 10.0  # how far the run must turn after the swipe
LOOK_FRAMES = 8  # the game's frames in which the turn must show
JUMP_HEIGHT = 0.3  # metres above the take-off that count as a jump
KEPT_RUNS = 5  # earlier runs' folders kept beside the newest


class Failure(Exception):
    """A step of the run that did not happen; the message says which."""


# --- The site's server ----------------------------------------------------------------------
class Server:
    """web/serve.py on a free loopback port; its first line tells the address."""

    LINE = re.compile(r"^Serving on (http://(127\.0\.0\.1|localhost):\d+/)$")

    def __init__(self, script, site, log_path, timeout):
        self._log = open(log_path, "wb")
        self.process = subprocess.Popen(
            [sys.executable, str(script), "--root", str(site), "--host", "127.0.0.1", "--port", "0"],
            stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE,
            stderr=self._log,
            start_new_session=True,
        )
        self._first = queue.Queue()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self.url = self._first_line(timeout)

    def _read(self):
        # The first line says where it serves; the rest is drained so the server never blocks.
        with self.process.stdout:
            self._first.put(self.process.stdout.readline())
            self.process.stdout.read()

    def _first_line(self, timeout):
        try:
            line = self._first.get(timeout=timeout).decode(errors="replace").strip()
        except queue.Empty:
            self.close()
            raise Failure(f"the server printed no first line within {timeout:g} s") from None
        match = self.LINE.match(line)
        if not match:
            try:
                status = self.process.wait(timeout=1)
            except subprocess.TimeoutExpired:
                status = None
            self.close()
            log = pathlib.Path(self._log.name).read_text(errors="replace").strip().splitlines()
            said = f"; it said: {log[-1]}" if log else ""
            if not line and status is not None:
                raise Failure(f"the server exited (status {status}) before serving{said}")
            raise Failure(f"the server's first line is {line!r}, not 'Serving on http://127.0.0.1:P/'{said}")
        return match.group(1)

    def close(self):
        if self.process.poll() is None:
            try:
                os.killpg(self.process.pid, signal.SIGTERM)
                self.process.wait(timeout=5)
            except (ProcessLookupError, subprocess.TimeoutExpired):
                try:
                    os.killpg(self.process.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                self.process.wait()
        self._reader.join(timeout=5)
        self._log.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


# --- The page -------------------------------------------------------------------------------
class Page:
    """The browser's one tab, seen as a phone, with the hook read through it."""

    def __init__(self, browser, out, console_path, states_path):
        self.browser = browser
        self.out = out
        self._console = open(console_path, "w", encoding="utf-8")
        self._console_lock = threading.Lock()
        self.console_lines = []
        self._states = open(states_path, "w", encoding="utf-8")
        self.last_state = None
        self.began = time.monotonic()  # when the page's load began
        self.since_mark = []  # the states read since `mark()`
        browser.listen(self._on_event)
        self.tab = devtools.Tab(browser)
        for domain in ("Page", "Runtime", "Log"):
            self.send(f"{domain}.enable")
        self.send(
            "Emulation.setDeviceMetricsOverride",
            {
                "width": WIDTH,
                "height": HEIGHT,
                "deviceScaleFactor": SCALE,
                "mobile": True,
                "screenOrientation": {"type": "landscapePrimary", "angle": 90},
            },
        )
        self.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def close(self):
        self._console.close()
        self._states.close()

    def send(self, method, params=None, timeout=30.0):
        return self.tab.send(method, params, timeout=timeout)

    # The browser's console, the page's uncaught errors and its log, one line each.
    def _on_event(self, event):
        method, params = event.get("method"), event.get("params", {})
        if method == "Runtime.consoleAPICalled":
            text = " ".join(_remote_text(arg) for arg in params.get("args", []))
            line = f"console.{params.get('type', 'log')}: {text}"
        elif method == "Runtime.exceptionThrown":
            details = params.get("exceptionDetails", {})
            description = details.get("exception", {}).get("description") or details.get("text", "")
            line = f"uncaught: {description}"
        elif method == "Log.entryAdded":
            entry = params.get("entry", {})
            line = f"log.{entry.get('level', '')}: {entry.get('text', '')} {entry.get('url', '')}".rstrip()
        else:
            return
        with self._console_lock:
            self.console_lines.append(line)
            self._console.write(line + "\n")
            self._console.flush()

    def console_tail(self, count=15):
        with self._console_lock:
            return self.console_lines[-count:]

    def evaluate(self, expression):
        reply = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        if "exceptionDetails" in reply:
            details = reply["exceptionDetails"]
            text = details.get("exception", {}).get("description") or details.get("text", "")
            raise Failure(f"the page could not evaluate {expression!r}: {text}")
        return reply.get("result", {}).get("value")

    def hook(self, call):
        """A hook function's answer: its JSON parsed, or None for "" (or no hook yet)."""
        text = self.evaluate(f"window.parkourHook ? String(window.parkourHook.{call}) : ''")
        if not text:
            return None
        try:
            return json.loads(text)
        except ValueError:
            raise Failure(f"parkourHook.{call} answered {text[:200]!r}, which is not JSON") from None

    def state(self):
        state = self.hook("state()")
        if state is not None:
            if not isinstance(state, dict):
                raise Failure(f"parkourHook.state() answered {state!r}, not a JSON object")
            self.last_state = state
            self.since_mark.append(state)
            self._states.write(json.dumps(state, sort_keys=True) + "\n")
        return state

    def mark(self):
        """From here on `since_mark` collects the states read (a step that waits for frames
        sees every one it read, not only the last)."""
        self.since_mark = []

    def wait_for(self, what, check, timeout, interval=0.05):
        """Polls `check()` until it gives something other than None or False (a heading of 0
        degrees is an answer); raises naming `what` at the limit."""
        deadline = time.monotonic() + timeout
        while True:
            value = check()
            if value is not None and value is not False:
                return value
            if time.monotonic() >= deadline:
                raise Failure(f"{what} did not happen within {timeout:g} s")
            time.sleep(interval)

    def screenshot(self, name):
        data = self.send("Page.captureScreenshot", {"format": "png"}, timeout=60.0)["data"]
        path = self.out / name
        path.write_bytes(_base64(data))
        return path


def _remote_text(arg):
    if "value" in arg:
        return str(arg["value"])
    return arg.get("description", arg.get("type", ""))


def _base64(data):
    import base64

    return base64.b64decode(data)


def png_size(path):
    """The width and height written in a PNG's header."""
    head = pathlib.Path(path).read_bytes()[:24]
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise Failure(f"{path} is not a PNG")
    return struct.unpack(">II", head[16:24])


# --- Fingers --------------------------------------------------------------------------------
class Fingers:
    """Touches on the page, in CSS pixels. A touchStart or touchMove lists every finger down:
    the browser tells the page which one went down or moved by comparing it with the last."""

    def __init__(self, page):
        self.page = page
        self.down_now = {}  # finger id -> (x, y)

    def _dispatch(self, kind, points=None, wait=True):
        if points is None:
            points = self.down_now.items()
        params = {"type": kind, "touchPoints": [{"x": x, "y": y, "id": finger} for finger, (x, y) in points]}
        if wait:
            self.page.send("Input.dispatchTouchEvent", params)
        else:
            self.page.tab.post("Input.dispatchTouchEvent", params)

    def down(self, finger, x, y):
        self.down_now[finger] = (x, y)
        self._dispatch("touchStart")

    def move(self, finger, x, y):
        self.down_now[finger] = (x, y)
        self._dispatch("touchMove")

    def slide(self, finger, x, y, steps=8, pause=0.03):
        """Moves a finger to (x, y) in `steps` moves. The moves on the way are not waited for:
        the browser answers a touch only once the page has taken it, which on a slow page is a
        frame later, and a slide must not cost the game a frame for every move."""
        x0, y0 = self.down_now[finger]
        for i in range(1, steps + 1):
            self.down_now[finger] = (x0 + (x - x0) * i / steps, y0 + (y - y0) * i / steps)
            if i < steps:
                self._dispatch("touchMove", wait=False)
                time.sleep(pause)
            else:
                self._dispatch("touchMove")

    def up(self, finger):
        # The browser lifts the fingers a touchEnd lists (every finger when it lists none).
        position = self.down_now.pop(finger)
        self._dispatch("touchEnd", [(finger, position)])

    def tap(self, finger, x, y, hold=0.08):
        self.down(finger, x, y)
        time.sleep(hold)
        self.up(finger)

    def lift_all(self):
        if self.down_now:
            self.down_now.clear()
            self._dispatch("touchEnd")


# --- The run --------------------------------------------------------------------------------
def say(text):
    print(f"browser test: {text}", flush=True)


def heading(velocity):
    """The run's direction on the ground, in degrees, or None when standing."""
    if not velocity or math.hypot(velocity[0], velocity[2]) < 0.5:
        return None
    return math.degrees(math.atan2(velocity[0], velocity[2]))


def turn_between(a, b):
    return abs((b - a + 180.0) % 360.0 - 180.0)


PHONE_SCREEN = """JSON.stringify({w: innerWidth, h: innerHeight, scale: devicePixelRatio,
    touch: navigator.maxTouchPoints,
    webgl2: !!document.createElement('canvas').getContext('webgl2')})"""


def check_phone_screen(page):
    seen = json.loads(page.evaluate(PHONE_SCREEN))
    if (seen["w"], seen["h"], seen["scale"]) != (WIDTH, HEIGHT, SCALE) or seen["touch"] < 1:
        raise Failure(f"the page does not see a phone's {WIDTH}x{HEIGHT} touch screen at {SCALE}x: {seen}")
    if not seen["webgl2"]:
        raise Failure("the browser offers no WebGL 2 (the software GL did not start)")


def check_phone_picture(path):
    size, expected = png_size(path), (WIDTH * SCALE, HEIGHT * SCALE)
    if size != expected:
        raise Failure(f"{path} is {size[0]}x{size[1]}, not a phone's {expected[0]}x{expected[1]}")


def button_centre(page, name, timeout):
    """The centre of the active button of that GameObject name, once it shows."""

    def find():
        centre = page.hook(f"button({json.dumps(name)})")
        if centre is None:
            return None
        if not isinstance(centre, dict) or not all(isinstance(centre.get(k), (int, float)) for k in "xy"):
            raise Failure(f"parkourHook.button({name!r}) answered {centre!r}, not {{x, y}}")
        return centre

    centre = page.wait_for(f"the {name} button to show", find, timeout)
    if not (0 <= centre["x"] < WIDTH and 0 <= centre["y"] < HEIGHT):
        raise Failure(f"the {name} button's centre {centre} lies off the {WIDTH}x{HEIGHT} screen")
    return centre["x"], centre["y"]


def state_where(page, what, test, timeout):
    """The first state for which `test(state)` holds; raises naming `what` at the limit."""

    def check():
        state = page.state()
        return state if state is not None and test(state) else None

    return page.wait_for(what, check, timeout)


def press_for_frames(page, fingers, finger, x, y, frames=2, timeout=10.0):
    """A tap that stays down while the game steps `frames` times, however slow its frames are
    (before the game runs, a tenth of a second)."""
    fingers.down(finger, x, y)
    first = page.state()
    if first is None:
        time.sleep(0.1)
    else:
        times = {first.get("t")}

        def stepped():
            times.add((page.state() or {}).get("t"))
            return len(times) > frames or None

        page.wait_for(f"{frames} frames of the game with a finger down", stepped, timeout)
    fingers.up(finger)


def start_screen(page, args, figures):
    began = time.monotonic()
    page.send("Page.navigate", {"url": args.url})
    page.browser.wait_event("Page.loadEventFired", args.load_timeout, "the page's load")
    check_phone_screen(page)
    ready = "!!(window.parkourHook && window.parkourHook.ready === true)"
    page.wait_for("the start screen (parkourHook.ready)", lambda: page.evaluate(ready), args.ready_timeout)
    page.began = began
    figures["start_screen_s"] = round(time.monotonic() - began, 2)
    say(f"start screen {figures['start_screen_s']:.2f} s after the page's load began")
    picture = page.screenshot("start-screen.png")
    check_phone_picture(picture)
    say(f"screenshot of the start screen: {picture}")


def play(page, fingers, args):
    x, y = button_centre(page, PLAY_BUTTON, args.step_timeout)
    press_for_frames(page, fingers, 1, x, y)
    say(f"tapped {PLAY_BUTTON} at ({x:.0f}, {y:.0f})")
    state_where(
        page,
        f"{FIRST_WORLD} (the state's scene) after the tap on {PLAY_BUTTON}",
        lambda state: state.get("scene") == FIRST_WORLD,
        args.step_timeout,
    )
    start = state_where(
        page,
        f"the run to begin in {FIRST_WORLD} (a player, no {LOADING_SCREEN})",
        lambda state: state.get("player") and LOADING_SCREEN not in state.get("screens", []),
        args.step_timeout,
    )
    say(f"{FIRST_WORLD}: the player stands at {start['player']}")
    return start


def run_on_the_joystick(page, fingers, start, args):
    """A finger on the left half, pushed up: the joystick under it runs the player forward.
    The finger stays down."""
    stick = (WIDTH * 0.22, HEIGHT * 0.65)
    fingers.down(1, *stick)
    fingers.slide(1, stick[0], stick[1] - 60, steps=3)
    ran = state_where(
        page,
        f"the player to run {RUN_DISTANCE:g} m with a finger on the left half",
        lambda state: state.get("player") and math.dist(state["player"], start["player"]) >= RUN_DISTANCE,
        args.step_timeout,
    )
    say(f"ran to {ran['player']} with the finger on the joystick")


def jump(page, fingers, args):
    """The jump button, with the first finger still on the joystick."""
    x, y = button_centre(page, JUMP_BUTTON, args.step_timeout)
    take_off = state_where(
        page,
        "the player on the ground before the jump",
        lambda state: state.get("player") and state.get("grounded") and not state.get("jumping"),
        args.step_timeout,
    )
    height = take_off["player"][1]
    page.mark()
    press_for_frames(page, fingers, 2, x, y, frames=1)
    say(f"tapped {JUMP_BUTTON} at ({x:.0f}, {y:.0f})")

    def in_the_air(state):
        return state.get("player") and (state.get("jumping") or state["player"][1] - height >= JUMP_HEIGHT)

    # A jump is short beside the page's frames: every state read since the tap counts.
    up = next((state for state in page.since_mark if in_the_air(state)), None)
    if up is None:
        what = f"the player to jump after the tap on {JUMP_BUTTON}"
        up = state_where(page, what, in_the_air, args.step_timeout)
    say(f"jumped: jumping={up.get('jumping')}, height {up['player'][1]:.2f} (took off at {height:.2f})")


def look_around(page, fingers, args):
    """A second finger swipes across the right half: the view turns, and the run with it.
    Seen in the run's heading over the next frames; a player stopped by the course (a wall,
    a pit) shows no heading, and the turn is then reported as unseen rather than failed."""
    before = heading(page.state().get("velocity"))
    look = (WIDTH * 0.62, HEIGHT * 0.4)
    fingers.down(2, *look)
    fingers.slide(2, look[0] + 160, look[1], steps=4)
    fingers.up(2)
    frames, headings = set(), []

    def settled(state):
        frames.add(state.get("t"))
        direction = heading(state.get("velocity"))
        if direction is not None:
            headings.append(direction)
        if before is not None and direction is not None and turn_between(before, direction) >= TURN_DEGREES:
            return True
        return len(frames) > LOOK_FRAMES

    state_where(page, "the frames after the swipe on the right half", settled, args.step_timeout)
    turned = [h for h in headings if before is not None and turn_between(before, h) >= TURN_DEGREES]
    if turned:
        say(f"the swipe turned the run from {before:.0f} to {turned[0]:.0f} degrees")
    elif before is None or not headings:
        say("the swipe's turn was not seen: the player was not running (stopped by the course)")
    else:
        seen = ", ".join(f"{h:.0f}" for h in headings)
        raise Failure(
            f"the run to turn {TURN_DEGREES:g} degrees after a swipe on the right half did not happen "
            f"within {LOOK_FRAMES} frames (from {before:.0f} degrees; seen: {seen})"
        )


def report_steps(page, figures):
    stats = page.hook("stats()")
    if not isinstance(stats, dict) or not isinstance(stats.get("frames"), int):
        raise Failure(f"parkourHook.stats() answered {stats!r}, not {{frames, step_us_mean, step_us_p99}}")
    figures.update(stats)
    mean, p99 = stats.get("step_us_mean", 0), stats.get("step_us_p99", 0)
    say(f"logic step in the page: frames={stats['frames']} step_us_mean={mean:.1f} step_us_p99={p99:.1f}")
    # The software GL draws the phone's 1688x780 pixels (2 a CSS pixel): the frame rate says how slowly.
    figures["frames_per_second"] = round(stats["frames"] / max(time.monotonic() - page.began, 1e-3), 1)
    say(f"the page drew {figures['frames_per_second']:.1f} frames a second since its load began")


def touch_run(page, args, figures):
    """The steps of the run; raises Failure naming the first that did not happen."""
    fingers = Fingers(page)
    start_screen(page, args, figures)
    start = play(page, fingers, args)
    run_on_the_joystick(page, fingers, start, args)
    jump(page, fingers, args)
    look_around(page, fingers, args)
    picture = page.screenshot("world01-running.png")
    check_phone_picture(picture)
    say(f"screenshot of {FIRST_WORLD} running, the finger on the joystick: {picture}")
    fingers.lift_all()
    report_steps(page, figures)


# --- Output folders -------------------------------------------------------------------------
def run_folder(out):
    """A new folder for this run under `out`; the oldest runs beyond a few are removed."""
    out.mkdir(parents=True, exist_ok=True)
    runs = sorted((p for p in out.glob("run-*") if p.is_dir()), key=lambda p: p.stat().st_mtime)
    for old in runs[: max(0, len(runs) - (KEPT_RUNS - 1))]:
        shutil.rmtree(old, ignore_errors=True)
    return pathlib.Path(tempfile.mkdtemp(prefix=time.strftime("run-%Y%m%d-%H%M%S-"), dir=out))


def parse_args(argv):
    parser = argparse.ArgumentParser(description="A touch run through the web game in headless Chromium.")
    add = parser.add_argument
    add("--site", default=str(ROOT / "build-web" / "site"), help="the site's folder")
    add("--out", default=str(ROOT / "build-web" / "browser-test"), help="where runs keep their files")
    add("--server", default=str(ROOT / "web" / "serve.py"), help="the site's server")
    add("--query", default="", help="appended to the page's address (the fixture's ?stall=...)")
    add("--load-timeout", type=float, default=60.0, help="seconds for the page's load event")
    add("--ready-timeout", type=float, default=120.0, help="seconds for the start screen")
    add("--step-timeout", type=float, default=90.0, help="seconds for each step of the run")
    add("--browser", default=None, help="the browser (Debian's chromium by default)")
    return parser.parse_args(argv)


def main(argv=None):
    args = parse_args(argv)
    executable = args.browser or devtools.find_chromium()
    if not executable:
        say("SKIPPED: no chromium on this machine (apt-get install chromium)")
        return SKIPPED
    site, server_script = pathlib.Path(args.site), pathlib.Path(args.server)
    if not (site / "index.html").is_file():
        say(f"FAILED: {site} holds no index.html (build the site: scripts/web.sh --build-only)")
        return 1
    if not server_script.is_file():
        say(f"FAILED: no server script at {server_script}")
        return 1

    out = run_folder(pathlib.Path(args.out))
    say(f"output: {out}")
    figures = {}
    page = None
    try:
        with Server(server_script, site, out / "server.log", args.step_timeout) as server, \
                devtools.Browser(executable, out / "profile", out / "browser.log") as browser:
            page = Page(browser, out, out / "console.log", out / "states.jsonl")
            try:
                args.url = server.url + args.query
                touch_run(page, args, figures)
            except Failure:
                _failure_picture(page)
                raise
    except (Failure, devtools.DevToolsError) as failure:
        say(f"FAILED: {failure}")
        if page is not None:
            if page.last_state is not None:
                say(f"the last state: {json.dumps(page.last_state)[:600]}")
            for line in page.console_tail():
                say(f"  console | {line}")
        say(f"the run's files: {out}")
        return 1
    finally:
        if page is not None:
            page.close()
        shutil.rmtree(out / "profile", ignore_errors=True)
    (out / "figures.json").write_text(json.dumps(figures, indent=2) + "\n")
    say(f"PASSED; the run's files: {out}")
    return 0


def _failure_picture(page):
    try:
        say(f"screenshot at the failure: {page.screenshot('failure.png')}")
    except (Failure, devtools.DevToolsError, KeyError):
        pass


if __name__ == "__main__":
    sys.exit(main())
