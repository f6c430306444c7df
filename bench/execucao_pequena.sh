#!/usr/bin/env bash
# A small database's whole scheduled run (the installed Vaultrun, without a
# display: gbak backup and test restore through the service manager, checks,
# archive) against the same two gbak commands run alone. The run should take
# no more than gbak's own time plus 2 seconds.
#   bench/execucao_pequena.sh [ROWS] [WORK_FOLDER] [ROUNDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
rows=${1:-2500}
work=${2:-/tmp/vaultrun-bench/pequena}
rounds=${3:-3}
program="$here/../build/runner/Vaultrun"
[ -x "$program" ] || { echo "build Vaultrun first ($program)" >&2; exit 2; }

mkdir -p "$work"/{dados,destino,sozinho,inst}
chmod 755 "$work" "$(dirname "$work")"
chown firebird:firebird "$work/dados" "$work/destino" "$work/sozinho"
db="$work/dados/PEQUENA.FDB"
if [ ! -f "$db" ]; then
  isql-fb -q <<SQL
create database 'localhost:$db' user 'SYSDBA' password 'bluefjord';
create table clientes (id integer not null primary key, nome varchar(60), cidade varchar(40));
set term ^;
execute block as declare i integer = 1; begin
  while (i <= $rows) do begin
    insert into clientes values (:i, 'Cliente ' || :i, 'Cidade ' || mod(:i, 97)); i = i + 1;
  end
end^
set term ;^
commit;
SQL
fi

cp "$program" "$work/inst/Vaultrun"
printf '[Sistema]\r\nGBAK=/usr/bin/gbak\r\nHost=localhost:\r\nOrigem=%s\r\nDestino=%s/\r\nServico=1\r\nRestaura=1\r\nCopias=1\r\n' \
  "$db" "$work/destino" > "$work/inst/CONFIG.ini"

agora() { date +%s.%N; }
export ISC_USER=sysdba ISC_PASSWORD=bluefjord
echo "load: $(uptime)"
for ((r = 1; r <= rounds; r++)); do
  rm -f "$work"/sozinho/*
  t0=$(agora)
  gbak -v -y "$work/sozinho/b.log" -se localhost:service_mgr "$db" "$work/sozinho/S.bkp"
  t1=$(agora)
  gbak -r -rep -v -y "$work/sozinho/r.log" -se localhost:service_mgr "$work/sozinho/S.bkp" "$work/sozinho/S.bkp.tst"
  t2=$(agora)
  rm -f "$work"/sozinho/*

  t3=$(agora)
  rc=0
  (cd "$work/inst" && env -u DISPLAY -u WAYLAND_DISPLAY -u ISC_USER -u ISC_PASSWORD ./Vaultrun >/dev/null 2>&1) || rc=$?
  t4=$(agora)
  awk -v r="$r" -v t0="$t0" -v t1="$t1" -v t2="$t2" -v t3="$t3" -v t4="$t4" -v rc="$rc" 'BEGIN {
    b = t1 - t0; s = t2 - t1; g = b + s; e = t4 - t3;
    printf "round %d: gbak backup %.2f s + gbak restore %.2f s = %.2f s; whole run %.2f s (exit %d); run - gbak = %.2f s (%s 2 s)\n",
           r, b, s, g, e, rc, e - g, (e - g < 2 ? "under" : "NOT under")
  }'
  tail -n 1 "$work/inst/registro.txt" | tr -d '\r'
done
