#!/bin/bash
# The object storage upload against a loopback RADOS Gateway, next to curl doing
# the same job to the same server in the same run: wall time, the ratio, and our
# peak memory. Ours sends a 1 GiB archive in parts of 16-64 MiB, each with its
# Content-MD5 (which the server checks), and checks the stored size afterwards;
# curl sends one unsigned-payload PUT without any digest.
#
# Each contender runs RUNS times, alternating with the other; the best time of
# each is compared. Needs the Ceph packages the tests use (scripts/setup-debian.sh).
#
# The gateway keeps its data in RAM and frees deleted objects late: every upload
# of every round stays until the end (about (1 + 3 * RUNS) * MIB in all), hence
# a store of 16 GiB and 2 runs by default.
#
#   bench/envio_s3.sh [MIB [BUILD_DIR [RUNS]]]   (defaults 1024, build, 2)
set -euo pipefail

mib=${1:-1024}
build=${2:-$(dirname "$0")/../build}
rodadas=${3:-2}
programa=$(realpath "$build/bench/bench_transferencias")
rgw=$(realpath "$(dirname "$0")/../tests/pares/rgw")
[[ -x /usr/bin/time ]] || { echo "falta /usr/bin/time (pacote time)" >&2; exit 1; }

porta=17580 chave=benchchave segredo=benchsegredo123 bucket=bench
url="http://127.0.0.1:$porta"
trabalho=$(mktemp -d "${TMPDIR:-/tmp}/bench-s3.XXXXXX")
trap '"$rgw/parar.sh" "$trabalho/rgw" >/dev/null 2>&1 || true; rm -rf "$trabalho"' EXIT

RGW_MEM_BYTES=$((16 * 1024 * 1024 * 1024)) "$rgw/iniciar.sh" "$trabalho/rgw" "$porta" "$chave" "$segredo" >/dev/null
s3() { curl -sS --aws-sigv4 aws:amz:us-east-1:s3 --user "$chave:$segredo" -H "x-amz-content-sha256: UNSIGNED-PAYLOAD" "$@"; }
s3 -X PUT "$url/$bucket" >/dev/null
apaga() { s3 -X DELETE "$url/$bucket/ARQUIVO.bkp.zip" >/dev/null; }

segundos() { # wall-clock seconds of a whole command; its output to $trabalho/saida
    local t0 t1
    t0=$(date +%s.%N); "$@" >"$trabalho/saida" 2>&1; t1=$(date +%s.%N)
    echo "$t1 - $t0" | bc -l
}
pico_kib() { awk -F: '/Maximum resident set size/{gsub(/ /,"",$2); print $2}' "$1"; }
menor() { printf '%s\n' "$@" | sort -g | head -1; }

echo "== S3: ${mib} MiB"
head -c $((mib * 1024 * 1024)) /dev/urandom >"$trabalho/ARQUIVO.bkp.zip"
cat "$trabalho/ARQUIVO.bkp.zip" >/dev/null
# One upload checked byte for byte, read back by curl, before timing.
"$programa" s3 "$url" "$bucket" "$chave" "$segredo" "$trabalho/ARQUIVO.bkp.zip" | head -1
s3 -o "$trabalho/lido" "$url/$bucket/ARQUIVO.bkp.zip"
cmp "$trabalho/ARQUIVO.bkp.zip" "$trabalho/lido" && echo "objeto no servidor: idêntico"
rm -f "$trabalho/lido"; apaga

# curl with the same integrity check as ours: the MD5 computed first, sent as
# Content-MD5, checked by the server; shows what the digest itself costs here.
curl_md5() {
    local md5; md5=$(openssl md5 -binary "$trabalho/ARQUIVO.bkp.zip" | base64)
    s3 -H "Content-MD5: $md5" -T "$trabalho/ARQUIVO.bkp.zip" "$url/$bucket/ARQUIVO.bkp.zip"
}

nossos=() curls=() curls_md5=() pico=0
for _ in $(seq "$rodadas"); do
    nossos+=("$(segundos /usr/bin/time -v -o "$trabalho/tempo" "$programa" s3 "$url" "$bucket" "$chave" "$segredo" "$trabalho/ARQUIVO.bkp.zip")")
    head -1 "$trabalho/saida"
    kib=$(pico_kib "$trabalho/tempo"); (( kib > pico )) && pico=$kib
    apaga
    curls+=("$(segundos s3 -T "$trabalho/ARQUIVO.bkp.zip" "$url/$bucket/ARQUIVO.bkp.zip")")
    apaga
    curls_md5+=("$(segundos curl_md5)")
    apaga
done
n=$(menor "${nossos[@]}"); c=$(menor "${curls[@]}"); m=$(menor "${curls_md5[@]}")
echo "nosso: ${nossos[*]} s (melhor $n)  curl: ${curls[*]} s (melhor $c)  razão $(echo "$n / $c" | bc -l | cut -c1-5)  pico $((pico / 1024)) MiB"
echo "curl com Content-MD5: ${curls_md5[*]} s (melhor $m)  razão nosso/curl-md5 $(echo "$n / $m" | bc -l | cut -c1-5)"
