#!/usr/bin/env bash
# Three databases in one run of the runner against three --banco runs one after
# the other (bench_bancos); each database's backup is at least MEGABYTES
# (default 40). Needs the built Vaultrun.
#   bench/bancos.sh [MEGABYTES] [WORK_FOLDER] [ROUNDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mb=${1:-40}
work=${2:-/tmp/vaultrun-bench}
rounds=${3:-2}
mkdir -p "$work/bancos"
chmod 755 "$work"
for i in 1 2 3; do
  "$here/banco_grande.sh" "$mb" "$work/dados-bancos/BANCO$i.FDB"
done
echo "load: $(uptime)"
"$here/../build/bench/bench_bancos" "$here/../build/runner/Vaultrun" "$work/bancos" \
  "$work/dados-bancos/BANCO1.FDB" "$work/dados-bancos/BANCO2.FDB" "$work/dados-bancos/BANCO3.FDB" "$rounds"
