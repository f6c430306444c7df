#!/bin/bash
# iniciar.sh FOLDER PORT ACCESS_KEY SECRET_KEY
#
# Starts a throw-away, single-node Ceph cluster (1 monitor, 1 OSD on
# "memstore", i.e. data held in RAM, pools of size 1) plus a RADOS Gateway
# (radosgw, beast frontend) listening on 127.0.0.1:PORT, and creates one S3
# user with the given access key / secret.  Everything (config, keyrings,
# mon store, OSD store, logs, pid files, s3cmd config) lives under FOLDER.
# Daemons are started directly (no systemd), in the foreground of their own
# session, and their PIDs are written to FOLDER/run/*.pid.
#
# Prints "ready" on stdout when the S3 endpoint answers and the user exists.
# Idempotent:
#   * if a cluster started by this script is already running in FOLDER and
#     the endpoint answers, it only (re)asserts the user and prints "ready";
#   * if FOLDER holds a stale/partial cluster of ours (marker file present
#     but daemons dead), it is stopped, wiped and recreated;
#   * a non-empty FOLDER without our marker file is refused (never clobbered).
# Exits non-zero with a message on stderr on any failure.
#
# Optional environment:
#   MON_PORT      monitor port (default PORT+1), msgr2 only, 127.0.0.1
#   RGW_MEM_BYTES memstore capacity in bytes (default 8 GiB; RAM is only
#                 used for data actually stored)
#   START_TIMEOUT seconds to wait for each phase (default 120)
#   RGW_WITH_MGR  1 = also start a ceph-mgr (not needed by radosgw; default 0)
#   RGW_VERBOSE   1 = print elapsed time of each phase on stderr
#
# Requires Debian 12 packages: ceph-mon ceph-osd radosgw ceph-common
# (ceph-mgr only if RGW_WITH_MGR=1), curl, uuid-runtime (uuidgen), iproute2.

set -u
set -o pipefail

SELF_DIR=$(cd "$(dirname "$0")" && pwd)   # parar.sh must sit next to this script
CREATING=0   # set to 1 once we start building a cluster: failures then clean up
die() {
    echo "iniciar.sh: ERROR: $*" >&2
    if [ "$CREATING" = 1 ]; then
        # stop the daemons we already started; keep the logs for diagnosis
        # (the marker file stays, so the next start/stop wipes the folder)
        KEEP_LOGS=1 "$SELF_DIR/parar.sh" "$DIR" >/dev/null 2>&1
        echo "iniciar.sh: daemons stopped; logs kept in $DIR/log" >&2
    fi
    exit 1
}
log() { echo "iniciar.sh: $*" >&2; }
T0=$EPOCHREALTIME
phase() {   # elapsed-time trace, only with RGW_VERBOSE=1
    [ "${RGW_VERBOSE:-0}" = 1 ] && awk -v a="$T0" -v b="$EPOCHREALTIME" -v m="$*" \
        'BEGIN { printf "iniciar.sh: +%.1fs %s\n", b - a, m }' >&2
    return 0
}

[ $# -eq 4 ] || die "usage: $0 FOLDER PORT ACCESS_KEY SECRET_KEY"
DIR=$1 PORT=$2 AK=$3 SK=$4
case "$DIR" in /*) ;; *) DIR="$(pwd)/$DIR" ;; esac
DIR=${DIR%/}
case "$DIR" in *[[:space:]]*|"") die "FOLDER must be a non-empty path without spaces" ;; esac
[ "$DIR" = / ] && die "refusing to use / as FOLDER"
[[ "$PORT" =~ ^[0-9]+$ ]] && [ "$PORT" -ge 1 ] && [ "$PORT" -le 65534 ] || die "bad PORT '$PORT'"
[[ "$AK" =~ ^[A-Za-z0-9]+$ ]] || die "ACCESS_KEY must be alphanumeric"
[[ "$SK" =~ ^[A-Za-z0-9/+=]+$ ]] || die "SECRET_KEY must match [A-Za-z0-9/+=]+"
MON_PORT=${MON_PORT:-$((PORT + 1))}
MEM_BYTES=${RGW_MEM_BYTES:-8589934592}
TIMEOUT=${START_TIMEOUT:-120}
WITH_MGR=${RGW_WITH_MGR:-0}

for b in ceph-mon ceph-osd radosgw radosgw-admin ceph ceph-authtool monmaptool uuidgen curl ss; do
    command -v "$b" >/dev/null 2>&1 || die "missing program '$b' (apt-get install ceph-mon ceph-osd radosgw ceph-common uuid-runtime curl iproute2)"
done
[ "$WITH_MGR" = 1 ] && { command -v ceph-mgr >/dev/null || die "RGW_WITH_MGR=1 but ceph-mgr missing"; }

CONF=$DIR/ceph.conf
MARK=$DIR/.rgw-test-peer
RUN=$DIR/run
CEPH="ceph -c $CONF --connect-timeout 10"   # all admin commands use our conf

# pid_alive NAME: true if RUN/NAME.pid names a live process whose command line
# contains our ceph.conf path (guards against PID reuse).
pid_alive() {
    local f=$RUN/$1.pid p
    [ -s "$f" ] || return 1
    p=$(cat "$f")
    [[ "$p" =~ ^[0-9]+$ ]] || return 1
    [ -r /proc/$p/cmdline ] && tr '\0' ' ' </proc/$p/cmdline | grep -qF -- "$CONF"
}

# endpoint_up: the S3 port answers HTTP (anonymous ListBuckets -> 200).
endpoint_up() {
    local code
    code=$(curl -s -o /dev/null -w '%{http_code}' --max-time 5 "http://127.0.0.1:$PORT/") || return 1
    [ "$code" = 200 ]
}

# wait_for DESC CMD...: run CMD every 0.2 s until it succeeds, for at most
# TIMEOUT seconds (TIMEOUT*5 tries); fails early if one of our daemons died;
# on failure shows the tail of the logs.
wait_for() {
    local desc=$1 i; shift
    local end=$((SECONDS + TIMEOUT))
    for ((i = 0; i < TIMEOUT * 5 && SECONDS <= end; i++)); do
        "$@" >/dev/null 2>&1 && return 0
        for d in mon osd rgw mgr; do
            if [ -f "$RUN/$d.pid" ] && ! pid_alive "$d"; then
                tail -n 15 "$DIR"/log/*"$d"* >&2 2>/dev/null
                die "daemon '$d' died while waiting for: $desc (logs in $DIR/log)"
            fi
        done
        sleep 0.2
    done
    tail -n 8 "$DIR"/log/*.out "$DIR"/log/ceph-[mor]*.log >&2 2>/dev/null
    die "timed out after ${TIMEOUT}s waiting for: $desc (logs in $DIR/log)"
}

# ensure_user: create the S3 user with the given keys, or (if it exists)
# make sure these keys are attached to it.
ensure_user() {
    local out
    if radosgw-admin -c "$CONF" -n client.admin user info --uid=testuser >/dev/null 2>&1; then
        out=$(radosgw-admin -c "$CONF" -n client.admin key create --uid=testuser \
              --key-type=s3 --access-key="$AK" --secret-key="$SK" 2>&1) \
            || die "radosgw-admin key create failed: $out"
    else
        out=$(radosgw-admin -c "$CONF" -n client.admin user create --uid=testuser \
              --display-name="S3 test user" --access-key="$AK" --secret-key="$SK" 2>&1) \
            || die "radosgw-admin user create failed: $out"
    fi
}

# write_s3cfg: an s3cmd config for this endpoint (path style, no SSL, SigV4).
write_s3cfg() {
    cat >"$DIR/s3cfg" <<EOF
[default]
access_key = $AK
secret_key = $SK
host_base = 127.0.0.1:$PORT
host_bucket = 127.0.0.1:$PORT
use_https = False
signature_v2 = False
bucket_location = us-east-1
EOF
}

# ---------------------------------------------------------------- fast path
if [ -f "$MARK" ]; then
    if pid_alive mon && pid_alive osd && pid_alive rgw && endpoint_up \
       && grep -q "^# port=$PORT mon_port=$MON_PORT\$" "$MARK"; then
        ensure_user
        write_s3cfg
        log "already running in $DIR"
        echo ready
        exit 0
    fi
    log "stale or partial cluster in $DIR (or different ports): stopping and wiping it"
    "$SELF_DIR/parar.sh" "$DIR" >&2 || die "could not clean $DIR"
elif [ -d "$DIR" ] && [ -n "$(ls -A "$DIR" 2>/dev/null)" ]; then
    die "$DIR exists, is not empty and was not created by this script; refusing to touch it"
fi

# Ports must be free (loopback only).
for p in "$PORT" "$MON_PORT"; do
    if ss -Hltn "sport = :$p" | grep -q .; then
        die "port $p is already in use on this machine"
    fi
done

mkdir -p "$DIR"/{mon,osd,run,log,crash,rgw} || die "cannot create $DIR"
CREATING=1
FSID=$(uuidgen)
OSD_UUID=$(uuidgen)
printf '# created by iniciar.sh %s\n# port=%s mon_port=%s\n' "$(date -Is)" "$PORT" "$MON_PORT" >"$MARK"

# ----------------------------------------------------------------- ceph.conf
cat >"$CONF" <<EOF
[global]
fsid = $FSID
mon host = [v2:127.0.0.1:$MON_PORT]
public addr = 127.0.0.1
cluster addr = 127.0.0.1
ms bind msgr1 = false
ms bind msgr2 = true
auth cluster required = cephx
auth service required = cephx
auth client required = cephx
keyring = $DIR/keyring
run dir = $RUN
admin socket = $RUN/\$cluster-\$name.asok
log file = $DIR/log/\$cluster-\$name.log
mon cluster log file = $DIR/log/cluster.log
crash dir = $DIR/crash
log to stderr = false
err to stderr = true
# single node, single OSD: one replica, few PGs, no autoscaler
osd pool default size = 1
osd pool default min size = 1
osd pool default pg num = 8
osd pool default pgp num = 8
osd pool default pg autoscale mode = off
mon allow pool size one = true
mon allow pool delete = true
mon warn on pool no redundancy = false
mon max pg per osd = 1000
# silence the only remaining health warning of a fresh Pacific cluster
mon warn on insecure global id reclaim allowed = false
osd crush chooseleaf type = 0

[mon]
mon data = $DIR/mon/\$cluster-\$id
# commit map changes every 0.1 s instead of 1 s: pool creation by radosgw
# and OSD boot become several seconds faster (fine for a 1-mon test cluster)
paxos propose interval = 0.1
mon data avail warn = 2
mon data avail crit = 1

[mgr]
mgr data = $DIR/mgr/\$cluster-\$id

[osd]
osd data = $DIR/osd/\$cluster-\$id
osd objectstore = memstore
memstore device bytes = $MEM_BYTES
osd fast shutdown = true

[client.rgw.a]
rgw frontends = beast endpoint=127.0.0.1:$PORT
rgw data = $DIR/rgw
# buckets addressed by host name: "<bucket>.localhost", which curl resolves to
# the loopback by itself (path style on 127.0.0.1 keeps working)
rgw dns name = localhost
EOF

# ------------------------------------------------------------------ keyrings
# One keyring holds every entity's key; it seeds the monitor's auth database.
KR=$DIR/keyring
{
  ceph-authtool --create-keyring "$KR" --gen-key -n mon. --cap mon 'allow *' &&
  ceph-authtool "$KR" --gen-key -n client.admin --cap mon 'allow *' --cap osd 'allow *' \
      --cap mgr 'allow *' --cap mds 'allow *' &&
  ceph-authtool "$KR" --gen-key -n osd.0 --cap mon 'allow profile osd' \
      --cap mgr 'allow profile osd' --cap osd 'allow *' &&
  ceph-authtool "$KR" --gen-key -n client.rgw.a --cap mon 'allow rw' --cap osd 'allow rwx' \
      --cap mgr 'allow rw' &&
  ceph-authtool "$KR" --gen-key -n mgr.x --cap mon 'allow profile mgr' --cap osd 'allow *' \
      --cap mds 'allow *'
} >/dev/null 2>"$DIR/log/setup.err" || die "ceph-authtool failed: $(cat "$DIR/log/setup.err")"

# start_daemon NAME CMD...: run CMD (foreground mode) in its own session,
# output to FOLDER/log/NAME.out, PID to FOLDER/run/NAME.pid.
start_daemon() {
    local name=$1; shift
    setsid "$@" </dev/null >"$DIR/log/$name.out" 2>&1 &
    echo $! >"$RUN/$name.pid"
    disown $!   # no "Killed" job notices from this shell
}

# ------------------------------------------------------------------- monitor
monmaptool --create --fsid "$FSID" --addv a "[v2:127.0.0.1:$MON_PORT]" "$DIR/monmap" \
    >/dev/null 2>>"$DIR/log/setup.err" || die "monmaptool failed: $(cat "$DIR/log/setup.err")"
ceph-mon -c "$CONF" --mkfs -i a --monmap "$DIR/monmap" --keyring "$KR" \
    >>"$DIR/log/setup.err" 2>&1 || die "ceph-mon --mkfs failed: $(cat "$DIR/log/setup.err")"
start_daemon mon ceph-mon -c "$CONF" -i a -f
wait_for "monitor quorum" $CEPH mon stat
phase "monitor up"

# ----------------------------------------------------------------------- OSD
OSD_ID=$($CEPH osd new "$OSD_UUID" 2>>"$DIR/log/setup.err") || die "ceph osd new failed: $(cat "$DIR/log/setup.err")"
[ "$OSD_ID" = 0 ] || die "unexpected OSD id '$OSD_ID'"
mkdir -p "$DIR/osd/ceph-0"
ceph-osd -c "$CONF" -i 0 --mkfs --osd-uuid "$OSD_UUID" \
    >>"$DIR/log/setup.err" 2>&1 || die "ceph-osd --mkfs failed: $(tail -n 20 "$DIR/log/setup.err")"
start_daemon osd ceph-osd -c "$CONF" -i 0 -f
osd_up() { $CEPH osd dump 2>/dev/null | grep -q '^osd\.0 up  *in '; }
wait_for "osd.0 up and in" osd_up
phase "osd up"

if [ "$WITH_MGR" = 1 ]; then
    mkdir -p "$DIR/mgr/ceph-x"
    start_daemon mgr ceph-mgr -c "$CONF" -i x -f
fi

# ------------------------------------------------------------------- radosgw
start_daemon rgw radosgw -c "$CONF" -n client.rgw.a -f
wait_for "radosgw answering on 127.0.0.1:$PORT" endpoint_up
phase "radosgw answering"

ensure_user
write_s3cfg
phase "user created"
CREATING=0
echo ready
