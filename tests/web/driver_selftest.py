#!/usr/bin/env python3
"""The browser test's own test: its driver against the fixture page (tests/web/fixture), which
answers the page's hook as the game does, so it runs without a web build.

Usage: python3 tests/web/driver_selftest.py   (skips when no chromium is installed)
Each case works in a folder of its own under the system's temporary folder: removed when the
case passes, kept (and its path printed) when it fails.
"""

import contextlib
import io
import os
import pathlib
import shutil
import sys
import tempfile
import unittest

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import browser_test  # noqa: E402
import devtools  # noqa: E402

FIXTURE = HERE / "fixture"
SERVER = pathlib.Path(os.environ.get("PARKOUR_SERVE_PY", browser_test.ROOT / "web" / "serve.py"))
BROWSER = devtools.find_chromium()


def browsers_using(folder):
    """The ids of the processes whose command line names `folder` (the run's profile)."""
    found = []
    for entry in pathlib.Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            command = (entry / "cmdline").read_bytes()
        except OSError:
            continue
        if str(folder).encode() in command:
            found.append(int(entry.name))
    return found


class CaseFolder:
    """A folder for one case: removed when the case passes, kept when it fails."""

    def __init__(self, case):
        self.path = pathlib.Path(tempfile.mkdtemp(prefix=f"parkour-{case.id().split('.')[-1]}-"))
        self._result = case._outcome.result  # the runner's, shared by every case
        self._problems = self._count()
        case.addCleanup(self._close, case)

    def _count(self):
        return len(self._result.failures) + len(self._result.errors)

    def _close(self, case):
        if self._count() > self._problems:
            print(f"\n[   KEPT   ] the files of {case.id()} are in {self.path}", file=sys.stderr)
        else:
            shutil.rmtree(self.path, ignore_errors=True)


def run(out, *options, site=FIXTURE, server=SERVER):
    """The browser test's exit status and printed lines."""
    printed = io.StringIO()
    with contextlib.redirect_stdout(printed):
        status = browser_test.main(["--site", str(site), "--out", str(out), "--server", str(server), *options])
    return status, printed.getvalue()


def only_run(out):
    runs = list(pathlib.Path(out).glob("run-*"))
    assert len(runs) == 1, runs
    return runs[0]


@unittest.skipIf(BROWSER is None, "no chromium on this machine (apt-get install chromium)")
class FixtureRun(unittest.TestCase):
    def setUp(self):
        if not SERVER.is_file():
            self.fail(f"the site's server {SERVER} is missing")
        self.folder = CaseFolder(self).path

    def test_the_touch_run_passes_and_keeps_its_pictures_and_console(self):
        status, printed = run(self.folder, "--ready-timeout", "30", "--step-timeout", "20")
        self.assertEqual(status, 0, printed)
        folder = only_run(self.folder)
        for picture in ("start-screen.png", "world01-running.png"):
            self.assertEqual(browser_test.png_size(folder / picture), (2532, 1170), picture)
            self.assertIn(str(folder / picture), printed)
        # The fixture draws through WebGL 2 on the software GL, as the game does.
        self.assertIn("fixture: WebGL 2.0", (folder / "console.log").read_text())
        self.assertRegex(printed, r"logic step in the page: frames=\d+ step_us_mean=[\d.]+ step_us_p99=")
        self.assertRegex(printed, r"the swipe turned the run from -?\d+ to -?\d+ degrees")
        self.assertFalse((folder / "profile").exists(), "the browser's profile is removed")
        self.assertEqual(browsers_using(folder), [], "the browser is gone")

    def test_a_step_that_does_not_happen_fails_naming_it_and_the_browser_ends(self):
        cases = [
            ("ready", "the start screen (parkourHook.ready) did not happen within 3 s"),
            ("play", "World 01 (the state's scene) after the tap on Play did not happen within 3 s"),
            ("run", "the player to run 1 m with a finger on the left half did not happen within 3 s"),
            ("look", "the run to turn 10 degrees after a swipe on the right half did not happen"),
            ("jump", "the player to jump after the tap on JumpButton did not happen within 3 s"),
        ]
        for stall, message in cases:
            with self.subTest(stall=stall):
                out = self.folder / stall
                options = ["--query", f"?stall={stall}", "--ready-timeout", "3", "--step-timeout", "3"]
                status, printed = run(out, *options)
                self.assertEqual(status, 1, printed)
                self.assertIn(f"FAILED: {message}", printed)
                folder = only_run(out)
                self.assertTrue((folder / "failure.png").is_file(), "a picture of the failure")
                self.assertEqual(browsers_using(folder), [], "the browser is gone")


@unittest.skipIf(BROWSER is None, "no chromium on this machine (apt-get install chromium)")
class ServerStart(unittest.TestCase):
    """A server that does not say where on loopback it serves fails the run before any browser
    starts."""

    def setUp(self):
        self.folder = CaseFolder(self).path

    def test_a_server_that_exits_lies_or_stays_silent_is_named(self):
        cases = [
            ("exits", "import sys; sys.exit('cannot listen')",
             "the server exited (status 1) before serving; it said: cannot listen"),
            ("lies", "print('Listening somewhere', flush=True); import time; time.sleep(30)",
             "the server's first line is 'Listening somewhere'"),
            ("silent", "import time; time.sleep(30)", "the server printed no first line within 2 s"),
            # Nothing but loopback is ever opened.
            ("elsewhere", "print('Serving on http://10.1.2.3:80/', flush=True); import time; time.sleep(30)",
             "the server's first line is 'Serving on http://10.1.2.3:80/', not 'Serving on http://127.0.0.1:P/'"),
        ]
        site = self.folder / "site"
        site.mkdir()
        (site / "index.html").write_text("<!doctype html>")
        for name, code, message in cases:
            with self.subTest(server=name):
                script = self.folder / f"{name}.py"
                script.write_text(code + "\n")
                status, printed = run(self.folder / name, "--step-timeout", "2", site=site, server=script)
                self.assertEqual(status, 1, printed)
                self.assertIn(f"FAILED: {message}", printed)

    def test_a_site_without_its_page_is_named(self):
        status, printed = run(self.folder / "out", site=self.folder)
        self.assertEqual(status, 1, printed)
        self.assertIn("holds no index.html (build the site: scripts/web.sh --build-only)", printed)


if __name__ == "__main__":
    unittest.main(verbosity=2)
