#!/usr/bin/env python3
"""Serves a directory on 127.0.0.1 for the web page: the types a browser needs for
WebAssembly, no caching (a rebuilt page is always the one loaded), and cross-origin isolation
so that a build with threads could run in it too.

serve.py DIR [PORT]   (PORT 0 or missing: a free one; the address goes to standard output)
"""
import functools
import http.server
import sys
import threading


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
    }

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        super().end_headers()

    def log_message(self, format, *args):
        pass


def start(directory, port=0):
    """A server of directory on its own thread; returns (server, base URL)."""
    handler = functools.partial(Handler, directory=directory)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, "http://127.0.0.1:%d/" % server.server_address[1]


if __name__ == "__main__":
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: serve.py DIR [PORT]")
    server, url = start(sys.argv[1], int(sys.argv[2]) if len(sys.argv) == 3 else 0)
    print("serving %s at %s (Ctrl-C stops)" % (sys.argv[1], url), flush=True)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        server.shutdown()
