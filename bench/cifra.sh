#!/usr/bin/env bash
# What encrypting the archive (ZipSenha, WinZip AES-256) costs: a real gbak backup
# of at least MEGABYTES (default 220) from a generated database is packed by
# Compacta with and without a password, ROUNDS times each (default 3), the two
# kinds alternating so that both meet the same load on a shared machine. Prints
# each round (wall and CPU seconds, size), then the medians and the ratios of the
# encrypted archive's wall and CPU time to the plain one's, and of the fastest
# rounds (on a busy machine the CPU time and the fastest round are the steadier). 7-Zip checks the last
# encrypted archive with the password.
#   bench/cifra.sh [MEGABYTES] [ROUNDS] [WORK_FOLDER] [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mb=${1:-220}
rodadas=${2:-3}
work=${3:-/tmp/vaultrun-bench-cifra}
build=${4:-$here/../build}
programa=$(realpath "$build/bench/bench_compacta")
senha='Senha do arquivo, 2024!'
mkdir -p "$work"
chmod 755 "$work"
db=$work/dados/GRANDE.FDB
bkp=$work/GRANDE.bkp
"$here/banco_grande.sh" "$mb" "$db"
[ -f "$bkp" ] || gbak -user sysdba -password bluefjord localhost:"$db" "$bkp"
tamanho=$(stat -c %s "$bkp")
uptime
printf 'backup: %d bytes, %d núcleos\n' "$tamanho" "$(nproc)"
printf '%-8s %6s %10s %10s %14s\n' "" rodada "parede(s)" "cpu(s)" tamanho

trabalho=$(mktemp -d "$work/rodadas.XXXXXX")
trap 'rm -rf "$trabalho"' EXIT
# One packing of a fresh copy (Compacta consumes its input); the copy is made and
# synced before the clock starts.
medir() {
    local rotulo=$1 rodada=$2; shift 2
    local pasta=$trabalho/$rotulo-$rodada
    mkdir -p "$pasta"
    cp "$bkp" "$pasta/GRANDE.bkp"
    sync
    "$programa" "$pasta/GRANDE.bkp" "$pasta/GRANDE.bkp.zip" "$@" > "$pasta.txt"
    local parede cpu comp
    parede=$(sed -n 's/^parede=//p' "$pasta.txt")
    cpu=$(sed -n 's/^cpu=//p' "$pasta.txt")
    comp=$(sed -n 's/^compactado=//p' "$pasta.txt")
    printf '%-8s %6d %10.2f %10.2f %14d\n' "$rotulo" "$rodada" "$parede" "$cpu" "$comp"
    echo "$parede" >> "$trabalho/$rotulo.paredes"
    echo "$cpu" >> "$trabalho/$rotulo.cpus"
    echo "$comp" > "$trabalho/$rotulo.tamanho"
    [ "$rodada" -lt "$rodadas" ] && rm -rf "$pasta"
    return 0
}
for r in $(seq 1 "$rodadas"); do
    medir aberto "$r"
    medir cifrado "$r" "$senha"
done
mediana() { sort -g "$1" | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
a=$(mediana "$trabalho/aberto.paredes")
c=$(mediana "$trabalho/cifrado.paredes")
ca=$(mediana "$trabalho/aberto.cpus")
cc=$(mediana "$trabalho/cifrado.cpus")
ta=$(cat "$trabalho/aberto.tamanho")
tc=$(cat "$trabalho/cifrado.tamanho")
printf 'mediana parede: aberto %.2f s, cifrado %.2f s, cifrado/aberto %.3f\n' "$a" "$c" "$(echo "$c / $a" | bc -l)"
ma=$(sort -g "$trabalho/aberto.paredes" | head -n 1)
mc=$(sort -g "$trabalho/cifrado.paredes" | head -n 1)
printf 'mínimo parede:  aberto %.2f s, cifrado %.2f s, cifrado/aberto %.3f\n' "$ma" "$mc" "$(echo "$mc / $ma" | bc -l)"
printf 'mediana cpu:    aberto %.2f s, cifrado %.2f s, cifrado/aberto %.3f\n' "$ca" "$cc" "$(echo "$cc / $ca" | bc -l)"
printf 'tamanho: aberto %d, cifrado %d bytes (+%d), cifrado/aberto %.6f\n' "$ta" "$tc" "$((tc - ta))" \
    "$(echo "$tc / $ta" | bc -l)"
7z t -p"$senha" -bd "$trabalho/cifrado-$rodadas/GRANDE.bkp.zip" > /dev/null \
    || { echo "7-Zip recusou o arquivo cifrado" >&2; exit 1; }
echo "7-Zip: arquivo cifrado íntegro com a senha"
uptime
