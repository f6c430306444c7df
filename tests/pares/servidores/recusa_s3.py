#!/usr/bin/python3
"""An HTTP relay on 127.0.0.1 to a real S3 server that answers some requests itself
with an error instead of passing them on: a server that is busy for a moment
(503 SlowDown), which no real server can be told to be. Requests go on unchanged
(the Host header too, so their signatures still hold) and so do the answers.
Each request's method and path go to stderr as "PEDIDO <method> <path>".
Prints "PORTA <n>"."""
import argparse
import http.client
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

p = argparse.ArgumentParser()
p.add_argument("--destino", type=int, required=True, help="port of the real server")
p.add_argument("--trecho", required=True, help="requests whose path holds this text are refused")
p.add_argument("--vezes", type=int, default=1, help="how many of them are refused, from the first")
p.add_argument("--status", type=int, default=503)
p.add_argument("--codigo", default="SlowDown")
a = p.parse_args()

trava = threading.Lock()
recusados = 0

# Hop-by-hop headers, and the ones the relay itself sets.
PESSOAIS = {"connection", "keep-alive", "transfer-encoding", "expect", "content-length"}


class Relay(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def _corpo(self):
        tamanho = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(tamanho) if tamanho else b""

    def _responde(self, status, cabecalhos, corpo):
        self.send_response(status)
        tamanho = str(len(corpo))
        for nome, valor in cabecalhos:
            if nome.lower() == "content-length" and self.command == "HEAD":
                tamanho = valor  # the object's size, which HEAD tells without a body
            elif nome.lower() not in PESSOAIS:
                self.send_header(nome, valor)
        self.send_header("Content-Length", tamanho)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(corpo)

    def _passa(self):
        global recusados
        corpo = self._corpo()
        print("PEDIDO", self.command, self.path, file=sys.stderr, flush=True)
        with trava:
            recusa = a.trecho in self.path and recusados < a.vezes
            if recusa:
                recusados += 1
        if recusa:
            erro = ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Error><Code>%s</Code>"
                    "<Message>Please reduce your request rate.</Message></Error>" % a.codigo).encode()
            self._responde(a.status, [("Content-Type", "application/xml")], erro)
            return
        servidor = http.client.HTTPConnection("127.0.0.1", a.destino, timeout=60)
        cabecalhos = {k: v for k, v in self.headers.items() if k.lower() not in PESSOAIS}
        if corpo or self.command in ("PUT", "POST"):
            cabecalhos["Content-Length"] = str(len(corpo))
        servidor.request(self.command, self.path, body=corpo, headers=cabecalhos)
        resposta = servidor.getresponse()
        dados = resposta.read()
        self._responde(resposta.status, resposta.getheaders(), dados)
        servidor.close()

    do_GET = do_PUT = do_POST = do_DELETE = do_HEAD = _passa


servidor = ThreadingHTTPServer(("127.0.0.1", 0), Relay)
print("PORTA", servidor.server_address[1], flush=True)
servidor.serve_forever()
