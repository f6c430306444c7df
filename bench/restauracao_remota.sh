#!/usr/bin/env bash
# The off-site restore of a database whose backup holds about MEGABYTES (default
# 100), from an FTP server on loopback (pyftpdlib), by the installed Zozedad
# without a display (`--restaurar --servidor --sim`: list, fetch, read the
# archive whole, unpack, proof restore with the copy of the database it replaces
# made beside it, the proven file renamed into place), against `curl` fetching the same archive plus one `gbak -c` of the
# backup alone. Prints both times and their ratio, and the time of each of
# Zozedad's stages. A second ratio puts the same restore of a local copy of the
# archive (Zozedad --restaurar ARQUIVO) beside curl + that restore: what fetching
# and checking through the destination adds.
#   bench/restauracao_remota.sh [MEGABYTES] [WORK_FOLDER] [ROUNDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mb=${1:-100}
work=${2:-/tmp/vaultrun-bench/remota}
rounds=${3:-1}
program="$here/../build/settings/Zozedad"
[ -x "$program" ] || { echo "build Zozedad first ($program)" >&2; exit 2; }

mkdir -p "$work"/{dados,inst,servidor/copias,sozinho}
chmod 755 "$work" "$(dirname "$work")"
chown firebird:firebird "$work/dados" "$work/sozinho"
"$here/banco_grande.sh" "$mb" "$work/dados/GRANDE.FDB"
nome=ALVO-01-02-2024-0930
if [ ! -f "$work/servidor/copias/$nome.bkp.zip" ]; then
  rm -f "$work/$nome.bkp"
  gbak -b -user SYSDBA -password bluefjord "localhost:$work/dados/GRANDE.FDB" "$work/$nome.bkp"
  (cd "$work" && zip -q -6 "servidor/copias/$nome.bkp.zip" "$nome.bkp")
fi
[ -f "$work/$nome.bkp" ] || unzip -q -o "$work/servidor/copias/$nome.bkp.zip" -d "$work"
# The database the restore replaces.
[ -f "$work/dados/ALVO.FDB" ] || gbak -c -user SYSDBA -password bluefjord "$work/$nome.bkp" "localhost:$work/dados/ALVO.FDB"

/usr/bin/python3 -u "$here/../tests/pares/servidores/ftp.py" --raiz "$work/servidor" --usuario copias --senha segredo \
  > "$work/ftp.out" 2> /dev/null &
ftp=$!
trap 'kill $ftp 2>/dev/null || true' EXIT
for _ in $(seq 100); do grep -q PORTA "$work/ftp.out" 2>/dev/null && break; sleep 0.1; done
porta=$(awk '/PORTA/ {print $2}' "$work/ftp.out")

cp "$program" "$work/inst/Zozedad"
printf '[Sistema]\r\nGBAK=/usr/bin/gbak\r\nHost=localhost:\r\nOrigem=%s\r\nDestino=%s/\r\nFTPHost=127.0.0.1\r\nFTPPort=%s\r\nFTPUser=copias\r\nFTPDir=copias\r\n' \
  "$work/dados/ALVO.FDB" "$work/copias" "$porta" > "$work/inst/CONFIG.ini"
# Passwords go through the tool, which scrambles them as the window does.
# (the FTP account's first: without its password the account is incomplete).
echo segredo | "$work/inst/Zozedad" --definir FTPPass > /dev/null
echo bluefjord | "$work/inst/Zozedad" --definir SYSDBAPass > /dev/null

agora() { date +%s.%N; }
export ISC_USER=sysdba ISC_PASSWORD=bluefjord
echo "archive $(stat -c %s "$work/servidor/copias/$nome.bkp.zip") bytes, backup $(stat -c %s "$work/$nome.bkp") bytes"
echo "load: $(uptime)"
for ((r = 1; r <= rounds; r++)); do
  rm -f "$work"/sozinho/* "$work"/copias/*
  t0=$(agora)
  curl -s -o "$work/sozinho/$nome.bkp.zip" "ftp://copias:segredo@127.0.0.1:$porta/copias/$nome.bkp.zip"
  t1=$(agora)
  gbak -c "$work/$nome.bkp" "localhost:$work/sozinho/SOZINHO.FDB"
  t2=$(agora)

  rc=0
  t3=$(agora)
  (cd "$work/inst" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u ISC_USER -u ISC_PASSWORD \
     ./Zozedad --restaurar --servidor --sim 2>&1) | while IFS= read -r linha; do
       printf '  %6.2f s  %s\n' "$(echo "$(agora) - $t3" | bc)" "$linha"; done || rc=$?
  t4=$(agora)

  rm -f "$work"/copias/*
  t5=$(agora)
  (cd "$work/inst" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u ISC_USER -u ISC_PASSWORD \
     ./Zozedad --restaurar "$work/sozinho/$nome.bkp.zip" --sim > /dev/null 2>&1) || rc=$?
  t6=$(agora)
  awk -v r="$r" -v t0="$t0" -v t1="$t1" -v t2="$t2" -v t3="$t3" -v t4="$t4" -v t5="$t5" -v t6="$t6" -v rc="$rc" 'BEGIN {
    c = t1 - t0; g = t2 - t1; z = t4 - t3; l = t6 - t5;
    printf "round %d: curl %.2f s + gbak -c %.2f s = %.2f s; Zozedad --restaurar --servidor %.2f s (exit %d): ratio %.2f (target 1.15)\n",
           r, c, g, c + g, z, rc, z / (c + g)
    printf "round %d: curl %.2f s + Zozedad --restaurar of the local copy %.2f s = %.2f s; off-site restore %.2f s: ratio %.2f\n",
           r, c, l, c + l, z, z / (c + l)
  }'
done
