#!/usr/bin/python3
"""SFTP server for the tests: Debian's OpenSSH sshd on 127.0.0.1, a free port, its
own configuration and host key (made with ssh-keygen when missing), one account.

Prints "PORTA <n>" on standard output once sshd accepts connections; sshd's log
goes to standard error. sshd ends with this script (it dies with its parent).
"""
import argparse
import ctypes
import os
import signal
import socket
import subprocess
import sys
import time

p = argparse.ArgumentParser()
p.add_argument("--pasta", required=True, help="folder for the configuration and the host key")
p.add_argument("--usuario", required=True)
p.add_argument("--chaves-autorizadas", default="", help="authorized_keys file for the account")
p.add_argument("--chave-servidor", default="", help="host key to use (made when missing)")
a = p.parse_args()

chave = a.chave_servidor or os.path.join(a.pasta, "chave_servidor")
if not os.path.exists(chave):
    subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", chave], check=True)
os.chmod(chave, 0o600)
os.makedirs("/run/sshd", exist_ok=True)

s = socket.socket()
s.bind(("127.0.0.1", 0))
porta = s.getsockname()[1]
s.close()

config = os.path.join(a.pasta, "sshd_config")
with open(config, "w") as f:
    f.write(f"""ListenAddress 127.0.0.1:{porta}
HostKey {chave}
PidFile none
UsePAM no
PasswordAuthentication yes
KbdInteractiveAuthentication no
PubkeyAuthentication yes
AuthorizedKeysFile {a.chaves_autorizadas or "none"}
StrictModes no
AllowUsers {a.usuario}
Subsystem sftp internal-sftp
LogLevel VERBOSE
""")


def morre_com_o_pai():
    ctypes.CDLL("libc.so.6").prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


sshd = subprocess.Popen(["/usr/sbin/sshd", "-D", "-e", "-f", config], preexec_fn=morre_com_o_pai)
prazo = time.time() + 20
while time.time() < prazo and sshd.poll() is None:
    try:
        socket.create_connection(("127.0.0.1", porta), timeout=1).close()
        break
    except OSError:
        time.sleep(0.05)
print("PORTA", porta if sshd.poll() is None else 0, flush=True)
sys.exit(sshd.wait())
