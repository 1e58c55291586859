#!/usr/bin/env python3
"""The web build's server on a small site of its own: the first line names the address, the
game's files go out with the content types browsers insist on, the connectivity page and the
remote document are answered beside them, nothing outside the site is served, and a folder
with no page is refused with a clear message."""

import shutil
import subprocess
import sys
import tempfile
import unittest
import urllib.error
import urllib.request
from pathlib import Path

SERVER = Path(__file__).resolve().parents[2] / "web" / "serve.py"


class ServeTest(unittest.TestCase):
    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix="parkour-serve-test-"))
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        self.site = self.folder / "site"
        self.site.mkdir()
        (self.site / "index.html").write_text("<!doctype html>page")
        (self.site / "parkour.wasm").write_bytes(b"\0asm\1\0\0\0")
        (self.site / "manifest.webmanifest").write_text("{}")
        (self.folder / "secret.txt").write_text("not for the page")
        (self.folder / "content" / "config").mkdir(parents=True)
        self.document = b'{"version": "1.0.0"}'
        (self.folder / "content" / "config" / "remote.json").write_bytes(self.document)

    def start(self):
        server = subprocess.Popen(
            [sys.executable, str(SERVER), "--root", str(self.site), "--port", "0",
             "--content", str(self.folder / "content")],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.addCleanup(server.wait)
        self.addCleanup(server.terminate)
        first = server.stdout.readline().strip()
        self.assertRegex(first, r"^Serving on http://127\.0\.0\.1:\d+/$")
        return first.split()[-1]

    def test_serves_the_site_and_the_start_up_documents(self):
        base = self.start()
        cases = [  # path, content type, body
            ("", "text/html; charset=utf-8", b"<!doctype html>page"),
            ("parkour.wasm", "application/wasm", b"\0asm\1\0\0\0"),
            ("manifest.webmanifest", "application/manifest+json", b"{}"),
            ("connectivity.txt", "text/plain", b"reachable\n"),
            ("config/remote.json?v=2", "application/json", self.document),
        ]
        for path, kind, body in cases:
            with self.subTest(path=path), urllib.request.urlopen(base + path) as answer:
                self.assertEqual(answer.headers["Content-Type"], kind)
                self.assertEqual(answer.read(), body)

    def test_nothing_outside_the_site_is_served(self):
        base = self.start()
        for path in ("../secret.txt", "%2e%2e/secret.txt", "missing.js"):
            with self.subTest(path=path), self.assertRaises(urllib.error.HTTPError) as caught:
                urllib.request.urlopen(base + path)
            self.assertEqual(caught.exception.code, 404)

    def test_a_folder_without_the_page_is_refused(self):
        (self.site / "index.html").unlink()
        result = subprocess.run([sys.executable, str(SERVER), "--root", str(self.site)],
                                capture_output=True, text=True, timeout=30)
        self.assertEqual(result.returncode, 2)
        self.assertIn("holds no index.html", result.stderr)


if __name__ == "__main__":
    unittest.main()
