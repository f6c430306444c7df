#!/usr/bin/python3
"""SMTP server for the tests: aiosmtpd on 127.0.0.1, a free port.

Prints "PORTA <n>" once it listens. Each accepted message is kept as <n>.eml in
--pasta with <n>.json beside it (envelope, whether the session was under TLS and
who logged in). With --usuario, AUTH is required and only that account passes;
with --certificado/--chave, STARTTLS is offered and required before anything else;
--tls-direto makes it TLS from the first byte instead; --recusa names a recipient
refused at RCPT; --descarta keeps nothing (benchmarks); --porta asks for a port.
Faults and choices a real server can be told to have: --mecanismos lists the AUTH
mechanisms offered (LOGIN, PLAIN, CRAM-MD5; the one used is kept in the .json);
--limite-dados refuses a message with 552 as soon as that many bytes of it came
in and drops the connection while the client is still sending; --recusa-ehlo
answers EHLO with 502 and --helo-mudo never answers HELO. --comandos names a file
where every command the server receives is appended, one a line, as it arrives
(an AUTH with its mechanism only), whether or not the message is accepted.
"""
import argparse
import asyncio
import hmac
import json
import os
import ssl

from aiosmtpd.smtp import MISSING, SMTP, AuthResult, LoginPassword

p = argparse.ArgumentParser()
p.add_argument("--pasta")
p.add_argument("--usuario")
p.add_argument("--senha", default="")
p.add_argument("--certificado")
p.add_argument("--chave")
p.add_argument("--recusa")
p.add_argument("--descarta", action="store_true")
p.add_argument("--porta", type=int, default=0)
p.add_argument("--tls-direto", action="store_true", help="TLS from the first byte (SMTPS) instead of STARTTLS")
p.add_argument("--mecanismos", default="LOGIN,PLAIN")
p.add_argument("--limite-dados", type=int, default=0)
p.add_argument("--recusa-ehlo", action="store_true")
p.add_argument("--helo-mudo", action="store_true")
p.add_argument("--comandos")
a = p.parse_args()


class Guarda:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if a.recusa and address == a.recusa:
            return "550 5.1.1 Caixa postal inexistente"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if a.descarta:
            return "250 OK"
        n = len([f for f in os.listdir(a.pasta) if f.endswith(".eml")])
        base = os.path.join(a.pasta, str(n))
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content)
        login = session.auth_data.login.decode() if isinstance(session.auth_data, LoginPassword) else None
        with open(base + ".json", "w") as f:
            tls = session.ssl is not None or server.transport.get_extra_info("sslcontext") is not None
            json.dump({"de": envelope.mail_from, "para": envelope.rcpt_tos, "tls": tls, "usuario": login,
                       "mecanismo": getattr(session, "mecanismo", None)}, f)
        return "250 OK"

    async def auth_CRAM__MD5(self, server, args):
        desafio = b"<1896.697170952@teste.local>"
        resposta = await server.challenge_auth(desafio)
        if resposta is MISSING:
            return AuthResult(success=False)
        usuario, _, resumo = resposta.rpartition(b" ")
        esperado = hmac.new(a.senha.encode(), desafio, "md5").hexdigest().encode()
        ok = usuario == a.usuario.encode() and hmac.compare_digest(resumo, esperado)
        if ok:
            server.session.mecanismo = "CRAM-MD5"
        return AuthResult(success=ok, auth_data=LoginPassword(usuario, b"") if ok else None)


def autentica(server, session, envelope, mecanismo, dados):
    ok = (isinstance(dados, LoginPassword)
          and dados.login == a.usuario.encode() and dados.password == a.senha.encode())
    if ok:
        session.mecanismo = mecanismo
    return AuthResult(success=ok, handled=False, auth_data=dados if ok else None)


class Sessao(SMTP):
    async def smtp_EHLO(self, hostname):
        if a.recusa_ehlo:
            return await self.push("502 5.5.1 EHLO not implemented")
        return await super().smtp_EHLO(hostname)

    async def smtp_HELO(self, hostname):
        if a.helo_mudo:
            return await asyncio.Event().wait()
        return await super().smtp_HELO(hostname)

    async def smtp_DATA(self, arg):
        if not a.limite_dados or not self.envelope.rcpt_tos:
            return await super().smtp_DATA(arg)
        await self.push("354 End data with <CR><LF>.<CR><LF>")
        recebidos = 0
        while recebidos <= a.limite_dados:
            bloco = await self._reader.read(65536)
            if not bloco:
                return
            recebidos += len(bloco)
        # Refused at once, the rest left unread: closing then resets the
        # connection under a client that is still writing.
        await self.push("552 5.3.4 Mensagem maior que o limite de %d bytes" % a.limite_dados)
        self.transport.close()


def com_registro(metodo, verbo):
    async def comando(self, arg):
        palavras = (arg or "").split()
        linha = verbo + (" " + palavras[0] if verbo == "AUTH" and palavras else " " + arg if arg else "")
        with open(a.comandos, "a") as f:
            f.write(linha + "\n")
        return await metodo(self, arg)
    return comando


# Wrapped on the class before any session exists: aiosmtpd takes each session's
# command table from its smtp_* methods.
if a.comandos:
    for nome in [n for n in dir(Sessao) if n.startswith("smtp_")]:
        setattr(Sessao, nome, com_registro(getattr(Sessao, nome), nome[len("smtp_"):]))


async def principal():
    contexto = None
    if a.certificado:
        contexto = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        contexto.load_cert_chain(a.certificado, a.chave)

    starttls = contexto if not a.tls_direto else None

    def sessao():
        oferecidos = a.mecanismos.split(",")
        return Sessao(Guarda(), hostname="teste.local", data_size_limit=None, decode_data=False,
                      authenticator=autentica if a.usuario else None, auth_required=bool(a.usuario),
                      auth_require_tls=False, tls_context=starttls, require_starttls=starttls is not None,
                      auth_exclude_mechanism=[m for m in ("LOGIN", "PLAIN", "CRAM-MD5") if m not in oferecidos])

    servidor = await asyncio.get_running_loop().create_server(
        sessao, "127.0.0.1", a.porta, ssl=contexto if a.tls_direto else None)
    print("PORTA", servidor.sockets[0].getsockname()[1], flush=True)
    await servidor.serve_forever()


asyncio.run(principal())
