#!/usr/bin/python3
"""A relay on 127.0.0.1 to a real server that cuts the connection once the client
has sent that many bytes through it (a line that drops in the middle of an
upload), or as the client sends a given command (a line that drops as a download
is asked for): what no real server can be told to do. Prints "PORTA <n>"."""
import argparse
import socket
import threading

p = argparse.ArgumentParser()
p.add_argument("--destino", type=int, required=True, help="port of the real server")
p.add_argument("--apos", type=int, default=0, help="bytes from the client before the cut")
p.add_argument("--no-comando", default="", help="cut as the client sends a line starting with this command (RETR)")
a = p.parse_args()

s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(8)
print("PORTA", s.getsockname()[1], flush=True)


def fecha(*conexoes):
    for c in conexoes:
        try:
            # A reset, as a dropped line gives, rather than a polite close.
            c.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\1\0\0\0\0\0\0\0")
            c.close()
        except OSError:
            pass


def copia(origem, destino, limite, comando=b""):
    passados = 0
    try:
        while True:
            dados = origem.recv(65536)
            if not dados:
                break
            if limite and passados + len(dados) >= limite:
                break
            if comando and any(linha.upper().startswith(comando) for linha in dados.split(b"\n")):
                break
            passados += len(dados)
            destino.sendall(dados)
    except OSError:
        pass
    fecha(origem, destino)


while True:
    cliente, _ = s.accept()
    servidor = socket.create_connection(("127.0.0.1", a.destino))
    threading.Thread(target=copia, args=(cliente, servidor, a.apos, a.no_comando.upper().encode()),
                     daemon=True).start()
    threading.Thread(target=copia, args=(servidor, cliente, 0), daemon=True).start()
