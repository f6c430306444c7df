#!/bin/bash
# parar.sh FOLDER
#
# Stops the daemons started by iniciar.sh in FOLDER (radosgw, ceph-mgr,
# ceph-osd, ceph-mon, in that order) and removes everything the start script
# created there.  Only PIDs recorded in FOLDER/run/*.pid are signalled, and
# only if that process's command line contains FOLDER/ceph.conf (protection
# against PID reuse).  SIGTERM first, SIGKILL after STOP_GRACE seconds
# (default 2): radosgw's graceful shutdown was seen to take 3-9 s, and since
# all data is deleted right after, there is nothing to lose by cutting it short.
# Refuses to delete anything if FOLDER lacks the marker file .rgw-test-peer.
# Idempotent: running it on an already-stopped / absent folder succeeds.
#
# Optional environment: KEEP_LOGS=1 keeps FOLDER/log (everything else goes);
#                       STOP_GRACE=N seconds between SIGTERM and SIGKILL (default 2).

set -u
die() { echo "parar.sh: ERROR: $*" >&2; exit 1; }

[ $# -eq 1 ] || die "usage: $0 FOLDER"
DIR=$1
case "$DIR" in /*) ;; *) DIR="$(pwd)/$DIR" ;; esac
DIR=${DIR%/}
[ -n "$DIR" ] && [ "$DIR" != / ] || die "refusing to use / as FOLDER"
CONF=$DIR/ceph.conf
RUN=$DIR/run

if [ ! -e "$DIR" ]; then
    echo "parar.sh: $DIR does not exist, nothing to do" >&2
    exit 0
fi
[ -f "$DIR/.rgw-test-peer" ] || die "$DIR has no .rgw-test-peer marker: not created by iniciar.sh, not touching it"

# our_pid NAME -> prints the PID if it is alive and one of ours
our_pid() {
    local f=$RUN/$1.pid p
    [ -s "$f" ] || return 1
    p=$(cat "$f")
    [[ "$p" =~ ^[0-9]+$ ]] || return 1
    [ -r /proc/$p/cmdline ] && tr '\0' ' ' </proc/$p/cmdline | grep -qF -- "$CONF" || return 1
    echo "$p"
}

GRACE=${STOP_GRACE:-2}
[[ "$GRACE" =~ ^[0-9]+$ ]] || die "STOP_GRACE must be a whole number of seconds"
for name in rgw mgr osd mon; do
    pid=$(our_pid "$name") || continue
    kill -TERM "$pid" 2>/dev/null
    # bounded wait: GRACE*10 x 0.1 s
    for ((i = 0; i < GRACE * 10; i++)); do
        [ -e /proc/$pid ] || break
        # a zombie (already exited, not yet reaped) counts as gone
        grep -q '^State:.*Z' /proc/$pid/status 2>/dev/null && break
        sleep 0.1
    done
    if [ -e /proc/$pid ] && ! grep -q '^State:.*Z' /proc/$pid/status 2>/dev/null; then
        echo "parar.sh: $name (pid $pid) still running ${GRACE}s after SIGTERM, sending SIGKILL" >&2
        kill -KILL "$pid" 2>/dev/null
        for ((i = 0; i < 50; i++)); do      # SIGKILL is prompt; bounded 5 s
            [ -e /proc/$pid ] || break
            grep -q '^State:.*Z' /proc/$pid/status 2>/dev/null && break
            sleep 0.1
        done
    fi
    rm -f "$RUN/$name.pid"
done

# Remove only what iniciar.sh creates.
rm -rf "$DIR"/{mon,osd,mgr,run,crash,rgw} "$DIR"/{ceph.conf,keyring,monmap,s3cfg}
if [ "${KEEP_LOGS:-0}" != 1 ]; then
    rm -rf "$DIR/log"
    rm -f "$DIR/.rgw-test-peer"
    rmdir "$DIR" 2>/dev/null || true
fi
# With KEEP_LOGS=1 the marker stays, so a later iniciar.sh/parar.sh
# still recognises the folder as ours and may wipe it.
echo "stopped"
