#!/usr/bin/env python3
"""The server the web service checks run against, on loopback.

It serves the built checks (--root), the answers the HTTP check asks for (a text, a missing
page, a body past the cap with and without its length, an endless body, a stalled answer, a
PNG), and takes the check's verdict as a POST to /result. It prints "Serving on URL" first,
then waits until the verdict arrives (or --timeout passes), prints it, and exits 0 for PASS.
"""

import argparse
import http.server
import struct
import sys
import threading
import time
import zlib
from pathlib import Path


def tiny_png() -> bytes:
    """A 2x1 RGBA PNG: one red pixel, one half-transparent green one."""

    def chunk(kind: bytes, data: bytes) -> bytes:
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", 2, 1, 8, 6, 0, 0, 0)
    pixels = zlib.compress(b"\x00" + bytes([255, 0, 0, 255, 0, 255, 0, 128]))
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", pixels) + chunk(b"IEND", b"")


class Verdict:
    def __init__(self):
        self.lines: list[str] = []
        self.arrived = threading.Event()


def make_handler(root: Path, verdict: Verdict, isolated: bool = False):
    class Handler(http.server.SimpleHTTPRequestHandler):
        protocol_version = "HTTP/1.0"  # a body without a length ends when the connection does

        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=str(root), **kwargs)

        def end_headers(self):
            if isolated:  # as web/serve.py serves the game
                self.send_header("Cross-Origin-Opener-Policy", "same-origin")
                self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
            super().end_headers()

        def log_message(self, *args):
            pass

        def answer(self, status: int, body: bytes, kind: str = "text/plain", length=True):
            self.send_response(status)
            self.send_header("Content-Type", kind)
            if length:
                self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_GET(self):
            path = self.path.split("?")[0]
            try:
                if path == "/text":
                    self.answer(200, b"hello from the page's server\n")
                elif path == "/missing":
                    self.answer(404, b"no such page")
                elif path == "/big":
                    self.answer(200, b"x" * (3 << 20))
                elif path == "/big-unsized":
                    self.answer(200, b"y" * (3 << 20), length=False)
                elif path == "/endless":
                    self.send_response(200)
                    self.send_header("Content-Type", "text/plain")
                    self.end_headers()
                    for _ in range(600):
                        self.wfile.write(b"z" * 1024)
                        self.wfile.flush()
                        time.sleep(0.05)
                elif path == "/stall":
                    time.sleep(6)
                    self.answer(200, b"too late")
                elif path == "/picture.png":
                    self.answer(200, tiny_png(), "image/png")
                elif path == "/connectivity.txt":
                    self.answer(200, b"reachable\n")
                else:
                    super().do_GET()
            except (BrokenPipeError, ConnectionResetError):
                pass  # the check stopped reading, as it meant to

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            line = self.rfile.read(length).decode("utf-8", "replace").strip()
            self.answer(200, b"noted")
            if self.path == "/log":
                print(line, flush=True)
                return
            verdict.lines.append(line)
            verdict.arrived.set()

        def guess_type(self, path):
            if str(path).endswith(".wasm"):
                return "application/wasm"
            return super().guess_type(path)

    return Handler


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--root", required=True)
    parser.add_argument("--timeout", type=float, default=60)
    parser.add_argument("--isolated", action="store_true",
                        help="serve the pages cross-origin isolated")
    args = parser.parse_args()
    verdict = Verdict()
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), make_handler(Path(args.root), verdict, args.isolated)
    )
    server.daemon_threads = True
    host, port = server.server_address[:2]
    print(f"Serving on http://{host}:{port}/", flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    arrived = verdict.arrived.wait(args.timeout)
    server.shutdown()
    if not arrived:
        print(f"FAIL no verdict within {args.timeout:g} s", flush=True)
        return 1
    print(verdict.lines[0], flush=True)
    return 0 if verdict.lines[0].startswith("PASS") else 1


if __name__ == "__main__":
    sys.exit(main())
