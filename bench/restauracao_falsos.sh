#!/usr/bin/env bash
# The restore of the newest recovery point from an Object Lock bucket, on a new
# machine, twice: with the bucket as the runs left it, then after someone with
# the account's keys wrote a fake over every member of the chain (a well-formed
# ZIP holding an entry of the member's own name and as many random bytes as the
# member, the costliest fake: it fetches whole and opens). Both restores run
# `Zozedad --restaurar --ponto ultimo --servidor --destino S3 --sim` from an
# install folder with no state (no record of what was written), so the choice of
# the copies rests on what the server says of each version alone.
# Goal: the restore over the fakes takes at most 1.5 times the restore without.
# Needs the built programs, the Ceph packages the tests use and root (the
# database folders are the server's).
#   sudo bench/restauracao_falsos.sh [MEGABYTES] [WORK_FOLDER]   (defaults 240, /tmp/vaultrun-bench-falsos)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mb=${1:-240}
work=${2:-/tmp/vaultrun-bench-falsos}
build=${BUILD:-"$here/../build"}
rgw="$here/../tests/pares/rgw"
export ISC_USER=SYSDBA ISC_PASSWORD=bluefjord

porta=17600 chave=benchchave segredo=benchsegredo123 bucket=falsos
url="http://127.0.0.1:$porta"
db="$work/dados/FALSOS.FDB"
inst="$work/inst"
novo="$work/novo"
trap '"$rgw/parar.sh" "$work/rgw" >/dev/null 2>&1 || true' EXIT

"$here/banco_grande.sh" "$mb" "$db"
echo "database: $db, $(( $(stat -c %s "$db") / 1024 / 1024 )) MiB"

rm -rf "$work/rgw"
RGW_MEM_BYTES=$((12 * 1024 * 1024 * 1024)) "$rgw/iniciar.sh" "$work/rgw" "$porta" "$chave" "$segredo" >/dev/null
s3() { curl -sS --fail --aws-sigv4 aws:amz:us-east-1:s3 --user "$chave:$segredo" -H "x-amz-content-sha256: UNSIGNED-PAYLOAD" "$@"; }
s3 -X PUT -H "x-amz-bucket-object-lock-enabled: true" "$url/$bucket" >/dev/null

instala() { # FOLDER DATABASE
  rm -rf "$1"
  mkdir -p "$1/destino"
  chmod 777 "$1/destino"
  cp "$build/runner/Vaultrun" "$build/settings/Zozedad" "$1/"
  cat > "$1/CONFIG.ini" <<INI
[Sistema]
GBAK=/usr/bin/gbak
Host=localhost:
Origem=$2
Destino=$1/destino/
Restaura=1
Servico=1
Alerta=0
EmailFalha=0
Incremental=60
ManterPontos=48
S3URL=$url
S3Bucket=$bucket
S3Prefixo=copias
S3Chave=$chave
INI
  (cd "$1" && printf 'bluefjord\n' | ./Zozedad --definir SYSDBAPass >/dev/null && printf '%s\n' "$segredo" | ./Zozedad --definir S3Segredo >/dev/null)
}
roda() {
  if ! (cd "$inst" && ./Vaultrun --sem-janela "$@" >"$work/ultima-execucao.txt" 2>&1); then
    cat "$work/ultima-execucao.txt" >&2
    tail -1 "$inst/registro.txt" >&2 || true
    exit 1
  fi
  tail -1 "$inst/registro.txt"
}

instala "$inst" "$db"
roda --incremental
echo "update movimento set valor = valor + 1 where id <= 5000; commit;" | isql-fb -q "localhost:$db"
sleep 61
roda --incremental
s3 "$url/$bucket?list-type=2&prefix=copias%2F" >"$work/lista.xml"
mapfile -t membros < <(grep -o '<Key>[^<]*</Key>' "$work/lista.xml" | sed 's/<[^>]*>//g' | grep -v '\.parcial$')
[ "${#membros[@]}" -eq 2 ] || { echo "expected the level 0 and the level 1 in the bucket: ${membros[*]}" >&2; exit 1; }
echo "members: ${membros[*]}"

segundos() { date +%s.%N; }
restaura() { # prints the seconds of one restore into a fresh database of the new machine
  local alvo="$novo/dados/FALSOS.FDB" inicio fim
  instala "$novo" "$alvo"
  mkdir -p "$novo/dados" && chown firebird:firebird "$novo/dados"
  sync; echo 3 > /proc/sys/vm/drop_caches 2>/dev/null || true
  inicio=$(segundos)
  if ! (cd "$novo" && ./Zozedad --restaurar --ponto ultimo --servidor --destino S3 --sim >"$work/restauracao.txt" 2>&1); then
    cat "$work/restauracao.txt" >&2
    exit 1
  fi
  fim=$(segundos)
  echo "$fim - $inicio" | bc
}

t_limpo=$(restaura)
echo "restore, no fakes: ${t_limpo} s"
grep -E "^Ponto de recuperação|nível" "$work/restauracao.txt" | head -3

# A fake over every member, newest version of its name.
for chave_objeto in "${membros[@]}"; do
  nome=$(basename "$chave_objeto")
  tamanho=$(s3 -I "$url/$bucket/$chave_objeto" | tr -d '\r' | awk -F': ' 'tolower($1)=="content-length"{print $2}')
  /usr/bin/python3 - "$work/falso.zip" "${nome%.zip}" "$tamanho" <<'PY'
import os, sys, zipfile
caminho, entrada, tamanho = sys.argv[1], sys.argv[2], int(sys.argv[3])
with zipfile.ZipFile(caminho, "w", zipfile.ZIP_STORED) as z:
    with z.open(entrada, "w", force_zip64=True) as f:
        restam = tamanho
        while restam > 0:
            pedaco = min(restam, 1 << 20)
            f.write(os.urandom(pedaco))
            restam -= pedaco
PY
  s3 -T "$work/falso.zip" "$url/$bucket/$chave_objeto" >/dev/null
done
echo "fakes written over: ${#membros[@]} names"

t_falsos=$(restaura)
echo "restore, a fake over every member: ${t_falsos} s"
grep -iE "alheia|não é|pulad|tentando" "$work/restauracao.txt" | head -5 || true
printf 'restore over fakes / restore without: %.3f (goal <= 1.5)\n' "$(echo "$t_falsos / $t_limpo" | bc -l)"
