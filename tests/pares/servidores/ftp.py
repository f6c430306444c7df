#!/usr/bin/python3
"""FTP server for the tests: pyftpdlib on 127.0.0.1, one account, a free port.

Prints "PORTA <n>" on standard output once it listens, and each command it
receives ("COMANDO <verb> <argument>") on standard error. Faults a real server can be
told to have: no SIZE command, no folder listings (with sizes, or of names only), files cut short after they are
stored, one byte of each stored file changed (its size kept), no EPSV command, a PASV command never answered, an upload refused with 552
once that many bytes of it came in (the data connection then dropped under the
client), an active-mode address accepted but never connected to. With --tls it
speaks explicit FTPS and requires TLS on the control and data connections.
"""
import argparse
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer

p = argparse.ArgumentParser()
p.add_argument("--raiz", required=True)
p.add_argument("--usuario", required=True)
p.add_argument("--senha", required=True)
p.add_argument("--sem-size", action="store_true")
p.add_argument("--sem-lista", action="store_true", help="no MLSD nor LIST")
p.add_argument("--sem-nomes", action="store_true", help="no NLST (the names-only listing)")
p.add_argument("--tls", nargs=2, metavar=("CERTIFICADO", "CHAVE"))
p.add_argument("--corta", type=int, default=0, help="bytes dropped from each stored file")
p.add_argument("--altera-byte", action="store_true",
               help="the middle byte of each stored file inverted, as a disk that rots")
p.add_argument("--sem-epsv", action="store_true")
p.add_argument("--pasv-mudo", action="store_true")
p.add_argument("--limite-dados", type=int, default=0)
p.add_argument("--port-mudo", action="store_true")
a = p.parse_args()

autorizador = DummyAuthorizer()
autorizador.add_user(a.usuario, a.senha, a.raiz, perm="elradfmwMT")


if a.tls:
    from pyftpdlib.handlers import TLS_DTPHandler
    from pyftpdlib.handlers import TLS_FTPHandler as Base

    class DadosTls(TLS_DTPHandler):
        # A client may shake hands on a data connection before it sends STOR
        # (libcurl does); pyftpdlib would take that early read for a hang-up.
        def readable(self):
            return self._ssl_accepting or self._ssl_want_read or super().readable()

    Base.certfile = a.tls[0]
    Base.keyfile = a.tls[1]
    Base.tls_control_required = True
    Base.tls_data_required = True
    Base.dtp_handler = DadosTls
else:
    Base = FTPHandler


class Dados(DTPHandler):
    def handle_read(self):
        super().handle_read()
        if a.limite_dados and not self._closed and self.tot_bytes_received > a.limite_dados:
            # Closed with the rest unread: the client, still writing, gets a reset.
            self._resp = ("552 Limite de espaço excedido.", logging.debug)
            self.close()

    handle_read_event = handle_read  # the base class binds its own


class Tratador(Base):
    authorizer = autorizador
    # A refused log-in is answered at once: pyftpdlib's pause against password
    # guessing (3 s) would only be waited out by every wrong-password test.
    auth_failed_timeout = 0
    if not a.tls:
        dtp_handler = Dados

    def pre_process_command(self, linha, comando, argumento):
        # The commands reach the test on standard error, the password left out.
        print("COMANDO", comando, argumento if comando != "PASS" else "***", file=sys.stderr, flush=True)
        super().pre_process_command(linha, comando, argumento)

    def on_file_received(self, arquivo):
        if a.corta:
            os.truncate(arquivo, max(0, os.path.getsize(arquivo) - a.corta))
        if a.altera_byte and os.path.getsize(arquivo) > 0:
            with open(arquivo, "r+b") as f:
                f.seek(os.path.getsize(arquivo) // 2)
                byte = f.read(1)
                f.seek(-1, os.SEEK_CUR)
                f.write(bytes([byte[0] ^ 0xFF]))

    def ftp_PORT(self, linha):
        if not a.port_mudo:
            return super().ftp_PORT(linha)
        self.respond("200 Active data connection established.")

    def ftp_EPRT(self, linha):
        if not a.port_mudo:
            return super().ftp_EPRT(linha)
        self.respond("200 Active data connection established.")

    def ftp_PASV(self, linha):
        if not a.pasv_mudo:
            super().ftp_PASV(linha)


retirados = (({"SIZE"} if a.sem_size else set()) | ({"EPSV"} if a.sem_epsv else set())
             | ({"MLSD", "LIST"} if a.sem_lista else set()) | ({"NLST"} if a.sem_nomes else set()))
if retirados:
    Tratador.proto_cmds = {k: v for k, v in Base.proto_cmds.items() if k not in retirados}

servidor = FTPServer(("127.0.0.1", 0), Tratador)
print("PORTA", servidor.socket.getsockname()[1], flush=True)
servidor.serve_forever()
