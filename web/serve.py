#!/usr/bin/env python3
"""Serves the web game's site: the files of --root with the content types browsers insist on
(application/wasm for the game, application/manifest+json for the manifest), and beside them
the connectivity page and the remote document at the paths the desktop's loopback server
answers, so the game's start-up finds both on its own origin.

Usage: python3 web/serve.py --root DIR [--host H] [--port P] [--content DIR]
The first line printed is "Serving on http://H:P/" (with the real port when P is 0).
"""

import argparse
import functools
import http.server
import pathlib
import sys

CONNECTIVITY_PATH = "/connectivity.txt"
CONFIG_PATH = "/config/remote.json"

TYPES = {
    ".wasm": "application/wasm",
    ".webmanifest": "application/manifest+json",
    ".js": "text/javascript",
    ".data": "application/octet-stream",
    ".json": "application/json",
    ".html": "text/html; charset=utf-8",
    ".png": "image/png",
}


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    def __init__(self, *args, remote_document=b"", **kwargs):
        self.remote_document = remote_document
        super().__init__(*args, **kwargs)

    def end_headers(self):
        # A new build is seen on the next load: nothing is kept stale by the browser.
        self.send_header("Cache-Control", "no-cache")
        # Cross-origin isolated: the page's clock then ticks in microseconds, not in tenths of
        # a millisecond, so the logic step it reports means something. The page loads nothing
        # from other origins, which is all the isolation forbids.
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        super().end_headers()

    def do_GET(self):
        path = self.path.split("?", 1)[0]
        if path == CONNECTIVITY_PATH:
            return self.answer(b"reachable\n", "text/plain")
        if path == CONFIG_PATH:
            return self.answer(self.remote_document, "application/json")
        return super().do_GET()

    def answer(self, body, content_type):
        self.send_response(200)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, format, *args):  # one short line a request, on stderr
        sys.stderr.write("serve.py: %s %s\n" % (self.address_string(), format % args))


def main(argv=None):
    here = pathlib.Path(__file__).resolve().parent
    parser = argparse.ArgumentParser(description="Serves the web game's site.")
    parser.add_argument("--root", required=True, help="the site's folder (build-web/site)")
    parser.add_argument("--host", default="127.0.0.1", help="address to listen on")
    parser.add_argument("--port", type=int, default=8080, help="port; 0 picks a free one")
    parser.add_argument("--content", default=str(here.parent / "content"),
                        help="the content folder whose config/remote.json is served")
    args = parser.parse_args(argv)

    root = pathlib.Path(args.root)
    if not (root / "index.html").is_file():
        parser.error(f"{root} holds no index.html: build the site first (scripts/web.sh)")
    if not 0 <= args.port <= 65535:
        parser.error(f"port {args.port} is out of range (0..65535)")
    document_file = pathlib.Path(args.content) / "config" / "remote.json"
    try:
        document = document_file.read_bytes()
    except OSError as error:
        parser.error(f"cannot read the remote document {document_file}: {error.strerror}")

    handler = functools.partial(SiteHandler, directory=str(root), remote_document=document)
    try:
        server = http.server.ThreadingHTTPServer((args.host, args.port), handler)
    except OSError as error:
        parser.error(f"cannot listen on {args.host}:{args.port}: {error.strerror}")
    host, port = server.server_address[:2]
    print(f"Serving on http://{host}:{port}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
