#!/usr/bin/env bash
# A recovery point against a full run, on one large database (at least 1 GiB):
#   1. the full run (gbak backup, test restore, archive) is timed;
#   2. a point run makes the chain's level 0;
#   3. 1% of the data pages change (a contiguous 1% of the rows updated);
#   4. the next point run (nbackup level 1, its proof, its archive) is timed;
#   5. the database is restored in the scratch folder two ways, each timed:
#      the chain (unzip level 0 and level 1, nbackup -R, gfix -v -full) and the
#      full archive (unzip, gbak -c through the service manager).
# Goals: the level-1 point takes at most 15% of the full run's time, its
# archive at most 5% of the full archive's size, and the chain restores in at
# most 1.2 times the gbak restore. Needs the built Vaultrun and root (the
# database folder is the server's).
#   sudo bench/pontos.sh [MEGABYTES] [WORK_FOLDER]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mb=${1:-800}
work=${2:-/tmp/vaultrun-bench-pontos}
vaultrun=${VAULTRUN:-"$here/../build/runner/Vaultrun"}
db="$work/dados/PONTOS.FDB"
inst="$work/inst"
export ISC_USER=SYSDBA ISC_PASSWORD=bluefjord

"$here/banco_grande.sh" "$mb" "$db"
tamanho_banco=$(stat -c %s "$db")
echo "database: $db, $((tamanho_banco / 1024 / 1024)) MiB"
if [ "$tamanho_banco" -lt $((1024 * 1024 * 1024)) ]; then
  echo "warning: the database is smaller than 1 GiB; give more MEGABYTES" >&2
fi

rm -rf "$inst"
mkdir -p "$inst/destino" "$inst/log" "$inst/prova"
chmod 777 "$inst/destino" "$inst/log" "$inst/prova"
cp "$vaultrun" "$inst/Vaultrun"
cat > "$inst/CONFIG.ini" <<INI
[Sistema]
GBAK=/usr/bin/gbak
Host=localhost:
Origem=$db
Destino=$inst/destino
Restaura=1
Servico=1
Alerta=0
EmailFalha=0
Incremental=60
ManterPontos=48
INI

segundos() { date +%s.%N; }
roda() {
  local inicio fim
  inicio=$(segundos)
  if ! (cd "$inst" && ./Vaultrun --sem-janela "$@" >"$work/ultima-execucao.txt" 2>&1); then
    cat "$work/ultima-execucao.txt" >&2
    tail -1 "$inst/registro.txt" >&2 || true
    exit 1
  fi
  fim=$(segundos)
  echo "$fim - $inicio" | bc
}
mais_novo() { ls -t "$inst/destino"/$1 2>/dev/null | head -1; }

echo "load: $(uptime)"
t_completo=$(roda)
arquivo_completo=$(mais_novo 'PONTOS-*.bkp.zip')
s_completo=$(stat -c %s "$arquivo_completo")
echo "full run: ${t_completo} s, archive $s_completo bytes ($(basename "$arquivo_completo"))"

# The next point must not share the full run's minute.
sleep 61
t_nivel0=$(roda --incremental)
nivel0=$(mais_novo 'PONTOS-*.nbk0.zip')
echo "level 0 point: ${t_nivel0} s, archive $(stat -c %s "$nivel0") bytes ($(basename "$nivel0"))"

# 1% of the rows, contiguous, so about 1% of the data pages.
linhas=$(echo "set heading off; select count(*) from movimento;" | isql-fb -q "localhost:$db" | tr -d ' \n')
ate=$((linhas / 100))
echo "update movimento set valor = valor + 1 where id <= $ate; commit;" | isql-fb -q "localhost:$db"
echo "changed rows 1..$ate of $linhas"

sleep 61
t_nivel1=$(roda --incremental)
nivel1=$(mais_novo 'PONTOS-*.nbk1.*.zip')
s_nivel1=$(stat -c %s "$nivel1")
echo "level 1 point: ${t_nivel1} s, archive $s_nivel1 bytes ($(basename "$nivel1"))"
tail -3 "$inst/registro.txt"

# Both restores from the archives, into the scratch folder, caches as warm for
# one as for the other.
prova="$inst/prova"
rm -f "$prova"/*
inicio=$(segundos)
unzip -q -o "$nivel0" -d "$prova"
unzip -q -o "$nivel1" -d "$prova"
niveis=$(ls "$prova"/*.nbk0 "$prova"/*.nbk1.* | tr '\n' ' ')
# shellcheck disable=SC2086
nbackup -R "$prova/cadeia.fdb" $niveis
saida_gfix=$(gfix -v -full -n "$prova/cadeia.fdb" 2>&1 || true)
fim=$(segundos)
t_cadeia=$(echo "$fim - $inicio" | bc)
[ -z "$saida_gfix" ] || { echo "gfix on the chain's database: $saida_gfix" >&2; exit 1; }
rm -f "$prova"/*

inicio=$(segundos)
unzip -q -o "$arquivo_completo" -d "$prova"
chmod 666 "$prova"/*.bkp
# Through the service manager, as the restore does on this machine: the server
# reads the backup file itself.
gbak -c -se localhost:service_mgr "$(ls "$prova"/*.bkp)" "$prova/gbak.fdb" -user SYSDBA -password bluefjord
fim=$(segundos)
t_gbak=$(echo "$fim - $inicio" | bc)
rm -f "$prova"/*

echo "restore: chain (unzip, nbackup -R, gfix) ${t_cadeia} s; gbak archive (unzip, gbak -c) ${t_gbak} s"
printf 'level-1 point / full run time: %.3f (goal <= 0.15)\n' "$(echo "$t_nivel1 / $t_completo" | bc -l)"
printf 'level-1 archive / full archive size: %.4f (goal <= 0.05)\n' "$(echo "$s_nivel1 / $s_completo" | bc -l)"
printf 'chain restore / gbak restore time: %.3f (goal <= 1.2)\n' "$(echo "$t_cadeia / $t_gbak" | bc -l)"
