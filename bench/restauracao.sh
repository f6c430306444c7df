#!/usr/bin/env bash
# The operator's restore (proof, copy of the database it replaces, restore over
# it) against one gbak restore alone, on a database whose backup holds at least
# MEGABYTES (default 220).
#   bench/restauracao.sh [MEGABYTES] [WORK_FOLDER] [ROUNDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mb=${1:-220}
work=${2:-/tmp/vaultrun-bench}
rounds=${3:-2}
"$here/banco_grande.sh" "$mb" "$work/dados/GRANDE.FDB"
mkdir -p "$work/restauracao"
chown firebird:firebird "$work/restauracao"
backup=$work/restauracao/GRANDE.bkp
[ -f "$backup" ] || gbak -b -user SYSDBA -password bluefjord "localhost:$work/dados/GRANDE.FDB" "$backup"
# The database the restore replaces: a copy of the big one, restored once.
[ -f "$work/restauracao/ALVO.FDB" ] || gbak -c -user SYSDBA -password bluefjord "$backup" "localhost:$work/restauracao/ALVO.FDB"
echo "load: $(uptime)"
"$here/../build/bench/bench_restauracao" "$backup" "$work/restauracao/ALVO.FDB" "$work/restauracao" "$rounds"
