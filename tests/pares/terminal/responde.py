#!/usr/bin/python3
"""Runs a program on a pseudo-terminal, as a person at a shell would, and
answers its question.

    responde.py RESPOSTA PROGRAMA [ARGUMENTOS...]

Once the program's output holds "[s/N]" the line RESPOSTA is typed. Everything
the terminal showed is written to standard output; the exit code is the
program's (1 when it never asked and was killed after 120 s of silence).
"""
import os
import pty
import select
import sys

resposta, argumentos = sys.argv[1], sys.argv[2:]
pid, fd = pty.fork()
if pid == 0:
    os.execv(argumentos[0], argumentos)

visto = b""
respondeu = False
while True:
    prontos, _, _ = select.select([fd], [], [], 120)
    if not prontos:
        os.kill(pid, 9)
        break
    try:
        bloco = os.read(fd, 4096)
    except OSError:  # the program ended: the terminal's other side is gone
        break
    if not bloco:
        break
    visto += bloco
    if not respondeu and b"[s/N]" in visto:
        os.write(fd, resposta.encode() + b"\n")
        respondeu = True

_, estado = os.waitpid(pid, 0)
sys.stdout.buffer.write(visto)
sys.exit(os.waitstatus_to_exitcode(estado) if os.WIFEXITED(estado) else 1)
