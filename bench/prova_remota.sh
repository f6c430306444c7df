#!/usr/bin/env bash
# What the proof of an off-site copy takes, against what it stands for done by
# hand: a scheduled run (gbak backup, test restore, archive, upload to a local FTP
# server) without the proof and with it, in alternating rounds, the proof's own
# stage timed from its progress line to the run's end; and the archive fetched
# with curl, unpacked with unzip and restored with gbak alone. The
# database's backup is at least MEGABYTES (default 100). The FTP server is the
# tests' pyftpdlib peer, under Debian's interpreter.
#   bench/prova_remota.sh [MEGABYTES] [WORK_FOLDER] [ROUNDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$here/../build
mb=${1:-100}
work=${2:-/tmp/vaultrun-bench-prova}
rounds=${3:-2}
user=copias
pass='bench#1'

mkdir -p "$work"
chmod 755 "$work"
"$here/banco_grande.sh" "$mb" "$work/dados/GRANDE.FDB"
inst=$work/instalacao
rm -rf "$inst" "$work/destino" "$work/ftp" "$work/manual"
mkdir -p "$inst" "$work/destino" "$work/ftp/copias" "$work/manual"
chown firebird:firebird "$work/destino" "$work/manual"
cp "$build/runner/Vaultrun" "$build/settings/Zozedad" "$inst/"

/usr/bin/python3 "$here/../tests/pares/servidores/ftp.py" --raiz "$work/ftp" --usuario "$user" --senha "$pass" \
  >"$work/ftp.porta" 2>/dev/null &
ftp_pid=$!
trap 'kill $ftp_pid 2>/dev/null || true' EXIT
for _ in $(seq 50); do grep -q PORTA "$work/ftp.porta" && break; sleep 0.1; done
port=$(awk '/PORTA/ {print $2}' "$work/ftp.porta")

printf '[Sistema]\r\nGBAK=/usr/bin/gbak\r\nHost=localhost:\r\nOrigem=%s\r\nDestino=%s/\r\nCopias=1\r\nRestaura=1\r\nServico=0\r\nAlerta=0\r\nFTPHost=127.0.0.1\r\nFTPPort=%s\r\nFTPUser=%s\r\nFTPDir=copias\r\nFTPCopias=1\r\n' \
  "$work/dados/GRANDE.FDB" "$work/destino" "$port" "$user" >"$inst/CONFIG.ini"
printf '%s\n' "$pass" | "$inst/Zozedad" --definir FTPPass >/dev/null

# One run; ProvaRemota as given, the kept proof forgotten so that 7 proves. Its
# progress lines (standard error) are stamped as they come: the proof's own time
# runs from its stage line to the run's end. Prints "whole proof" in seconds.
run() {
  sed -i -e '/^ProvaRemota=/d' -e '/^TProva/d' "$inst/CONFIG.ini"
  printf 'ProvaRemota=%s\r\n' "$1" >>"$inst/CONFIG.ini"
  local t0 t1 tp
  t0=$(date +%s.%N)
  (cd "$inst" && env -u DISPLAY -u WAYLAND_DISPLAY ./Vaultrun 2>&1 >/dev/null) \
    | while IFS= read -r linha; do printf '%s %s\n' "$(date +%s.%N)" "$linha"; done >"$work/progresso.txt"
  t1=$(date +%s.%N)
  tail -n 1 "$inst/registro.txt" | grep -q ' - OK - ' || { echo "run failed: $(tail -n 1 "$inst/registro.txt")" >&2; exit 1; }
  tp=$(awk '/Provando cópia externa/ {print $1; exit}' "$work/progresso.txt")
  echo "$(echo "$t1 - $t0" | bc) $(if [ -n "$tp" ]; then echo "$t1 - $tp" | bc; else echo 0; fi)"
}

# The newest archive fetched, unpacked (every CRC read) and restored by hand.
# ftp.py keeps the name; the password's '#' goes in the URL as %23.
manual() {
  local zip t0 t1
  zip=$(ls -t "$work/ftp/copias" | head -n 1)
  rm -f "$work/manual/"*
  t0=$(date +%s.%N)
  curl -s -o "$work/manual/$zip" "ftp://$user:bench%231@127.0.0.1:$port/copias/$zip"
  unzip -q -o "$work/manual/$zip" -d "$work/manual"
  chmod 644 "$work/manual/"*.bkp
  # gbak as the test restore runs it with Servico=0: the scratch path as given,
  # with its verbose report.
  gbak -r -rep -v -y "$work/manual/prova.log" -user SYSDBA -password bluefjord "$work/manual/${zip%.zip}" "$work/manual/PROVA.FDB"
  t1=$(date +%s.%N)
  rm -f "$work/manual/"*
  echo "$t1 - $t0" | bc
}

echo "load: $(uptime)"
echo "round run_without_proof run_with_proof proof_stage by_hand proof_stage/by_hand"
for r in $(seq "$rounds"); do
  read -r sem _ < <(run 0)
  read -r com prova < <(run 7)
  tail -n 1 "$inst/registro.txt" | grep -q 'Prova remota FTP OK' || { echo "no proof: $(tail -n 1 "$inst/registro.txt")"; exit 1; }
  mao=$(manual)
  printf '%s %.2f %.2f %.2f %.2f %.2f\n' "$r" "$sem" "$com" "$prova" "$mao" "$(echo "$prova / $mao" | bc -l)"
done
