"""A small client of the browser's DevTools protocol over --remote-debugging-pipe.

The browser reads commands on its file descriptor 3 and writes answers and events on 4, each a
JSON object followed by a NUL byte, so the standard library is all it takes: no websocket.
The browser runs headless in a process group of its own, which `close()` always ends.
"""

import fcntl
import json
import os
import queue
import shutil
import signal
import subprocess
import threading
import time


class DevToolsError(Exception):
    """A command the browser refused, a wait that timed out, or a browser that went away."""


def find_chromium():
    """The path of the Debian browser, or None when it is not installed."""
    for candidate in ("/usr/bin/chromium", shutil.which("chromium") or ""):
        if candidate and os.access(candidate, os.X_OK):
            return candidate
    return None


def chromium_flags(profile_dir):
    """Headless, drawn by the software GL, a fresh profile, and no network but loopback."""
    flags = [
        "--headless=new",
        "--use-angle=swiftshader",
        "--enable-unsafe-swiftshader",
        "--remote-debugging-pipe",
        f"--user-data-dir={profile_dir}",
        "--no-first-run",
        "--no-default-browser-check",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-default-apps",
        "--disable-extensions",
        "--disable-sync",
        "--metrics-recording-only",
        # Every name but the loopback ones resolves to nothing, and whatever is not loopback
        # goes to a proxy on a closed loopback port: the page reaches only our own server.
        "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE localhost, EXCLUDE 127.0.0.1",
        "--proxy-server=http://127.0.0.1:9",
        # A page in the background keeps its frames and timers going.
        "--disable-background-timer-throttling",
        "--disable-renderer-backgrounding",
        "--disable-backgrounding-occluded-windows",
        "--autoplay-policy=no-user-gesture-required",
        "about:blank",
    ]
    if os.geteuid() == 0:
        # The browser refuses to start as root with its sandbox; CI runs as root.
        flags.insert(0, "--no-sandbox")
    return flags


class Browser:
    """One headless browser and its protocol pipe; a context manager that always ends it."""

    def __init__(self, executable, profile_dir, stderr_path):
        os.makedirs(profile_dir, exist_ok=True)
        to_browser_read, self._to_browser = os.pipe()
        self._from_browser, from_browser_write = os.pipe()
        # Numbers above the protocol's own, so that placing them on 3 and 4 in the child
        # cannot overwrite one with the other.
        child_read = fcntl.fcntl(to_browser_read, fcntl.F_DUPFD_CLOEXEC, 10)
        child_write = fcntl.fcntl(from_browser_write, fcntl.F_DUPFD_CLOEXEC, 10)
        os.close(to_browser_read)
        os.close(from_browser_write)

        def wire_pipes():  # in the child, before the browser starts: descriptors 3 and 4
            os.dup2(child_read, 3)
            os.dup2(child_write, 4)

        self._stderr = open(stderr_path, "wb")
        try:
            # Every descriptor Python opens is closed on exec, so only 3 and 4 pass on.
            self.process = subprocess.Popen(
                [executable, *chromium_flags(profile_dir)],
                stdin=subprocess.DEVNULL,
                stdout=self._stderr,
                stderr=self._stderr,
                close_fds=False,
                preexec_fn=wire_pipes,
                start_new_session=True,
            )
        except OSError:
            for fd in (self._to_browser, self._from_browser):
                os.close(fd)
            self._stderr.close()
            raise
        finally:
            os.close(child_read)
            os.close(child_write)

        self._next_id = 0
        self._lock = threading.Lock()
        self._answers = {}  # command id -> queue of its one answer
        self._listeners = []  # callables given each event
        self._events = queue.Queue()
        self._gone = threading.Event()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # --- Commands and events --------------------------------------------------------------
    def send(self, method, params=None, session=None, timeout=30.0):
        """Runs one command and returns its result; raises DevToolsError on an error or none."""
        with self._lock:
            self._next_id += 1
            command_id = self._next_id
            answer = queue.Queue(maxsize=1)
            self._answers[command_id] = answer
        message = {"id": command_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        try:
            os.write(self._to_browser, json.dumps(message).encode() + b"\0")
        except OSError as error:
            raise DevToolsError(f"{method}: the browser's pipe is closed ({error})") from None
        try:
            reply = answer.get(timeout=timeout)
        except queue.Empty:
            raise DevToolsError(f"{method}: no answer from the browser within {timeout:g} s") from None
        finally:
            with self._lock:
                self._answers.pop(command_id, None)
        if reply is None:
            raise DevToolsError(f"{method}: the browser exited ({self._exit_text()})")
        if "error" in reply:
            raise DevToolsError(f"{method}: {reply['error'].get('message', reply['error'])}")
        return reply.get("result", {})

    def post(self, method, params=None, session=None):
        """Sends a command without waiting for its answer (a touch's move, which the browser
        answers only once the page has taken it, a frame later on a slow page)."""
        with self._lock:
            self._next_id += 1
            command_id = self._next_id
        message = {"id": command_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        try:
            os.write(self._to_browser, json.dumps(message).encode() + b"\0")
        except OSError as error:
            raise DevToolsError(f"{method}: the browser's pipe is closed ({error})") from None

    def listen(self, callback):
        """Calls `callback(event)` on the reader thread for every event that arrives."""
        self._listeners.append(callback)

    def wait_event(self, method, timeout, what):
        """The next event named `method`; raises naming `what` when none comes in time."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise DevToolsError(f"{what} did not happen within {timeout:g} s")
            try:
                event = self._events.get(timeout=min(left, 0.5))
            except queue.Empty:
                if self._gone.is_set():
                    raise DevToolsError(f"{what}: the browser exited ({self._exit_text()})")
                continue
            if event.get("method") == method:
                return event

    def _read(self):
        pending = b""
        while True:
            try:
                chunk = os.read(self._from_browser, 1 << 16)
            except OSError:
                chunk = b""
            if not chunk:
                break
            pending += chunk
            *messages, pending = pending.split(b"\0")
            for raw in messages:
                self._dispatch(raw)
        self._gone.set()
        with self._lock:  # wakes every command still waiting
            for answer in self._answers.values():
                answer.put_nowait(None)

    def _dispatch(self, raw):
        try:
            message = json.loads(raw)
        except ValueError:
            return  # not ours to judge: the browser's pipe carries only its own JSON
        if "id" in message:
            with self._lock:
                answer = self._answers.get(message["id"])
            if answer is not None:
                answer.put_nowait(message)
            return
        self._events.put(message)
        for callback in list(self._listeners):
            callback(message)

    # --- The end -----------------------------------------------------------------------------
    def _exit_text(self):
        code = self.process.poll()
        return "still running" if code is None else f"exit status {code}"

    def close(self):
        """Ends the browser and every process it started (its own process group)."""
        if self.process.poll() is None:
            try:
                self.send("Browser.close", timeout=3.0)
                self.process.wait(timeout=5.0)
            except (DevToolsError, subprocess.TimeoutExpired):
                pass
        if self.process.poll() is None or _group_alive(self.process.pid):
            _kill_group(self.process.pid)
            try:
                self.process.wait(timeout=10.0)
            except subprocess.TimeoutExpired:
                pass
        self._reader.join(timeout=5.0)
        for fd in (self._to_browser, self._from_browser):
            try:
                os.close(fd)
            except OSError:
                pass
        self._to_browser = self._from_browser = -1
        self._stderr.close()


class Tab:
    """The browser's first page, driven through a session of its own (flattened, so that its
    commands and events travel the browser's one pipe with the session's id)."""

    def __init__(self, browser):
        self.browser = browser
        targets = browser.send("Target.getTargets")["targetInfos"]
        page = next((t for t in targets if t["type"] == "page"), None)
        if page is None:
            page = browser.send("Target.createTarget", {"url": "about:blank"})
        attach = {"targetId": page["targetId"], "flatten": True}
        self.session = browser.send("Target.attachToTarget", attach)["sessionId"]

    def send(self, method, params=None, timeout=30.0):
        return self.browser.send(method, params, session=self.session, timeout=timeout)

    def post(self, method, params=None):
        self.browser.post(method, params, session=self.session)

    def evaluate(self, expression, timeout=30.0):
        """The expression's value; raises DevToolsError with the page's message when it threw."""
        reply = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True},
                          timeout=timeout)
        if "exceptionDetails" in reply:
            details = reply["exceptionDetails"]
            text = details.get("exception", {}).get("description") or details.get("text", "")
            raise DevToolsError(f"the page could not evaluate {expression!r}: {text}")
        return reply.get("result", {}).get("value")


def _group_alive(pgid):
    try:
        os.killpg(pgid, 0)
        return True
    except (ProcessLookupError, PermissionError):
        return False


def _kill_group(pgid):
    try:
        os.killpg(pgid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass
