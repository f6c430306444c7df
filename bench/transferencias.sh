#!/bin/bash
# Off-site transfers against loopback servers, each next to curl doing the same
# job to the same server in the same run: wall time, the ratio, and our peak memory.
#   FTP:    bench_transferencias ftp  vs  curl -T FILE ftp://...      (FILE >= 1 GiB)
#   FTPS:   bench_transferencias ftps vs  curl --ssl-reqd -k -T FILE ftp://...  (TLS on both connections)
#   SFTP:   bench_transferencias sftp vs  curl -k -T FILE sftp://...  (Debian's sshd; needs root for its account)
#   E-mail: bench_transferencias email vs curl -T <composed message> smtp://...
#
# Each contender runs RUNS times, alternating with the other (the server's disk
# writeback makes whichever goes first slower); the best time of each is compared.
#
#   bench/transferencias.sh [FTP_MIB [EMAIL_MIB [BUILD_DIR [RUNS]]]]   (defaults 1024, 200, build, 3)
set -euo pipefail

ftp_mib=${1:-1024}
email_mib=${2:-200}
build=${3:-$(dirname "$0")/../build}
rodadas=${4:-3}
programa=$(realpath "$build/bench/bench_transferencias")
servidores=$(realpath "$(dirname "$0")/../tests/pares/servidores")
[[ -x /usr/bin/time ]] || { echo "falta /usr/bin/time (pacote time)" >&2; exit 1; }

trabalho=$(mktemp -d "${TMPDIR:-/tmp}/bench-transf.XXXXXX")
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$trabalho"' EXIT

# Starts a test server in the background; its port ends up in $porta.
inicia() {
    local saida="$trabalho/porta.$RANDOM"
    /usr/bin/python3 -u "$servidores/$1" "${@:2}" >"$saida" 2>/dev/null &
    pids+=($!)
    for _ in $(seq 100); do
        porta=$(awk '/^PORTA/{print $2}' "$saida")
        [[ -n $porta ]] && return 0
        sleep 0.1
    done
    echo "o servidor $1 não iniciou" >&2; exit 1
}

segundos() { # wall-clock seconds of a whole command (process start included); output to $trabalho/saida
    local t0 t1
    t0=$(date +%s.%N); "$@" >"$trabalho/saida" 2>&1; t1=$(date +%s.%N)
    echo "$t1 - $t0" | bc -l
}

pico_kib() { awk -F: '/Maximum resident set size/{gsub(/ /,"",$2); print $2}' "$1"; }
menor() { printf '%s\n' "$@" | sort -g | head -1; }

# Runs ours (under /usr/bin/time) and curl alternately; sets nossos, curls, pico.
compara() { # $1 = our arguments (array name), $2 = curl arguments (array name), $3 = cleanup command
    local -n nossos_args=$1 curl_args=$2
    nossos=() curls=() pico=0
    for _ in $(seq "$rodadas"); do
        nossos+=("$(segundos /usr/bin/time -v -o "$trabalho/tempo" "$programa" "${nossos_args[@]}")")
        head -1 "$trabalho/saida"
        local kib; kib=$(pico_kib "$trabalho/tempo"); (( kib > pico )) && pico=$kib
        eval "$3"
        curls+=("$(segundos curl -sS "${curl_args[@]}")")
        eval "$3"
    done
    local n c; n=$(menor "${nossos[@]}"); c=$(menor "${curls[@]}")
    echo "nosso: ${nossos[*]} s (melhor $n)  curl: ${curls[*]} s (melhor $c)  razão $(echo "$n / $c" | bc -l | cut -c1-5)  pico $((pico / 1024)) MiB"
}

echo "== FTP: ${ftp_mib} MiB"
head -c $((ftp_mib * 1024 * 1024)) /dev/urandom >"$trabalho/ARQUIVO.bkp.zip"
mkdir -p "$trabalho/ftp"
inicia ftp.py --raiz "$trabalho/ftp" --usuario bench --senha bench
# Warm the page cache so neither contender pays the first read.
cat "$trabalho/ARQUIVO.bkp.zip" >/dev/null
# One upload checked byte for byte before timing.
"$programa" ftp 127.0.0.1 "$porta" bench bench "$trabalho/ARQUIVO.bkp.zip" | head -2
cmp "$trabalho/ARQUIVO.bkp.zip" "$trabalho/ftp/ARQUIVO.bkp.zip" && echo "arquivo no servidor: idêntico"
nosso_ftp=(ftp 127.0.0.1 "$porta" bench bench "$trabalho/ARQUIVO.bkp.zip")
curl_ftp=(-T "$trabalho/ARQUIVO.bkp.zip" "ftp://bench:bench@127.0.0.1:$porta/")
compara nosso_ftp curl_ftp 'rm -f "$trabalho/ftp/ARQUIVO.bkp.zip"; sync'
rm -f "$trabalho/ftp/ARQUIVO.bkp.zip"

echo "== FTPS: ${ftp_mib} MiB"
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 \
    -keyout "$trabalho/chave.pem" -out "$trabalho/cert.pem" 2>/dev/null
inicia ftp.py --raiz "$trabalho/ftp" --usuario bench --senha bench --tls "$trabalho/cert.pem" "$trabalho/chave.pem"
"$programa" ftps 127.0.0.1 "$porta" bench bench "$trabalho/ARQUIVO.bkp.zip" | head -1
cmp "$trabalho/ARQUIVO.bkp.zip" "$trabalho/ftp/ARQUIVO.bkp.zip" && echo "arquivo no servidor: idêntico"
nosso_ftps=(ftps 127.0.0.1 "$porta" bench bench "$trabalho/ARQUIVO.bkp.zip")
curl_ftps=(--ssl-reqd -k -T "$trabalho/ARQUIVO.bkp.zip" "ftp://bench:bench@127.0.0.1:$porta/")
compara nosso_ftps curl_ftps 'rm -f "$trabalho/ftp/ARQUIVO.bkp.zip"; sync'
rm -f "$trabalho/ftp/ARQUIVO.bkp.zip"

if [[ $(id -u) == 0 ]]; then
    echo "== SFTP: ${ftp_mib} MiB"
    # The tests' password (SenhaSftp in tests/apoio/Servidores.h): the account is shared,
    # and a password of our own would lock out a suite running meanwhile.
    conta=vaultrun-sftp senha='se nha#1'
    id "$conta" >/dev/null 2>&1 ||
        useradd --system --create-home --home-dir /var/tmp/$conta --shell /usr/sbin/nologin "$conta"
    echo "$conta:$senha" | chpasswd
    casa=$(getent passwd "$conta" | cut -d: -f6)
    mkdir -p "$trabalho/sshd"
    inicia sftp.py --pasta "$trabalho/sshd" --usuario "$conta"
    "$programa" sftp 127.0.0.1 "$porta" "$conta" "$senha" "$trabalho/ARQUIVO.bkp.zip" | head -1
    cmp "$trabalho/ARQUIVO.bkp.zip" "$casa/ARQUIVO.bkp.zip" && echo "arquivo no servidor: idêntico"
    nosso_sftp=(sftp 127.0.0.1 "$porta" "$conta" "$senha" "$trabalho/ARQUIVO.bkp.zip")
    # -u, not in the URL: the password's space and '#' would break the URL.
    curl_sftp=(-k -u "$conta:$senha" -T "$trabalho/ARQUIVO.bkp.zip" "sftp://127.0.0.1:$porta/~/")
    compara nosso_sftp curl_sftp 'rm -f "$casa/ARQUIVO.bkp.zip"; sync'
    rm -f "$casa/ARQUIVO.bkp.zip"
else
    echo "== SFTP: pulado (precisa de root para a conta de teste)"
fi
rm -f "$trabalho/ARQUIVO.bkp.zip"

echo "== E-mail: ${email_mib} MiB"
head -c $((email_mib * 1024 * 1024)) /dev/urandom >"$trabalho/ARQUIVO.bkp.zip"
inicia smtp.py --descarta
"$programa" compor "$trabalho/ARQUIVO.bkp.zip" "$trabalho/mensagem.eml"
cat "$trabalho/ARQUIVO.bkp.zip" "$trabalho/mensagem.eml" >/dev/null
nosso_email=(email 127.0.0.1 "$porta" "$trabalho/ARQUIVO.bkp.zip")
curl_email=(--mail-from '<backup@empresa.com.br>' --mail-rcpt '<suporte@cliente.com.br>' -T "$trabalho/mensagem.eml"
            "smtp://127.0.0.1:$porta/")
compara nosso_email curl_email ':'
