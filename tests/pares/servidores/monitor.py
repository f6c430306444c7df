#!/usr/bin/python3
"""A monitoring endpoint for the tests (healthchecks.io style): http.server on
127.0.0.1, a free port. Prints "PORTA <n>" once it listens. Every request it
gets is appended to --arquivo as one JSON line (method, path, body as UTF-8) and
answered with --codigo (200 unless told). Each --observa path that exists as the
request arrives is listed in its line ("existentes"), so a test can tell what
the client had already written by then."""
import argparse
import json
import os
from http.server import BaseHTTPRequestHandler, HTTPServer

p = argparse.ArgumentParser()
p.add_argument("--arquivo", required=True)
p.add_argument("--codigo", type=int, default=200)
p.add_argument("--observa", action="append", default=[])
a = p.parse_args()


class Ping(BaseHTTPRequestHandler):
    def atende(self):
        tamanho = int(self.headers.get("Content-Length") or 0)
        corpo = self.rfile.read(tamanho) if tamanho else b""
        with open(a.arquivo, "a", encoding="utf-8") as f:
            f.write(json.dumps({"metodo": self.command, "caminho": self.path,
                                "tipo": self.headers.get("Content-Type", ""),
                                "corpo": corpo.decode("utf-8"),
                                "existentes": [c for c in a.observa if os.path.exists(c)]}) + "\n")
        self.send_response(a.codigo)
        self.send_header("Content-Length", "2")
        self.end_headers()
        self.wfile.write(b"OK")

    do_GET = do_POST = do_HEAD = atende

    def log_message(self, *args):
        pass


s = HTTPServer(("127.0.0.1", 0), Ping)
print("PORTA", s.server_address[1], flush=True)
s.serve_forever()
