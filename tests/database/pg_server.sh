#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A PostgreSQL server of the tests' own: Debian's initdb, pg_ctl and postgres of the newest
# release installed, a cluster in a folder of its own under the temporary folder, run by an
# unprivileged user (nobody, when the tests run as root: the server refuses root), listening on
# a private Unix socket folder and a free TCP port on 127.0.0.1 only. The packaged cluster and
# its port are never touched.
#
# Usage: pg_server.sh start STATE | stop STATE | kill STATE | remove STATE
#   start   a new cluster when STATE has none, else the same cluster on the same port again
#   stop    a fast shutdown (the clients' connections are ended)
#   kill    SIGKILL to the server's main process, as a crash would end it
#   remove  stop it and delete the cluster and STATE
# STATE (a folder of the caller's) keeps `home` (the cluster's folder) and `port`. Local socket
# connections are trusted for the superuser `korvane`; TCP ones need a password
# (scram-sha-256), so a station's role and a wrong password are tested as a factory has them.
set -euo pipefail
action=${1:?start, stop, kill or remove}
state=${2:?the state folder}

bin_folder() {
    local found
    found=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
    if [[ -z $found || ! -x $found/initdb ]]; then
        echo "pg_server.sh: no PostgreSQL server under /usr/lib/postgresql (the postgresql package)" >&2
        exit 1
    fi
    echo "$found"
}

as_server() {
    if [[ $(id -u) -eq 0 ]]; then
        setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"
    else
        "$@"
    fi
}

free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

start_server() {
    local bin=$1 home=$2 port=$3
    as_server "$bin/pg_ctl" -D "$home/data" -l "$home/server.log" -w -t 30 -s \
        -o "-k $home -p $port -c listen_addresses=127.0.0.1 -c fsync=off -c full_page_writes=off" \
        start
}

create() {
    local bin home port
    bin=$(bin_folder)
    mkdir -p "$state"
    home=$(mktemp -d "${TMPDIR:-/tmp}/korvane-pg.XXXXXX")
    echo "$home" >"$state/home"
    [[ $(id -u) -eq 0 ]] && chown nobody:nogroup "$home"
    as_server "$bin/initdb" -D "$home/data" -U korvane --auth-local=trust \
        --auth-host=scram-sha-256 -E UTF8 --locale=C --no-sync >"$home/initdb.log" 2>&1 ||
        { cat "$home/initdb.log" >&2; exit 1; }
    # A port found free may be taken before the server binds it: another try on another.
    for _ in 1 2 3 4 5; do
        port=$(free_port)
        echo "$port" >"$state/port"
        start_server "$bin" "$home" "$port" && return 0
    done
    cat "$home/server.log" >&2
    exit 1
}

again() {
    local bin home port
    bin=$(bin_folder)
    home=$(cat "$state/home")
    port=$(cat "$state/port")
    # After a kill the old server's processes may hold the port for a moment.
    for _ in $(seq 1 50); do
        start_server "$bin" "$home" "$port" 2>/dev/null && return 0
        sleep 0.2
    done
    cat "$home/server.log" >&2
    exit 1
}

stop() {
    local home
    home=$(cat "$state/home")
    as_server "$(bin_folder)/pg_ctl" -D "$home/data" -m fast -w -t 30 -s stop
}

case $action in
    start)
        if [[ -f $state/home && -d $(cat "$state/home")/data ]]; then again; else create; fi ;;
    stop) stop ;;
    kill)
        home=$(cat "$state/home")
        kill -KILL "$(head -n 1 "$home/data/postmaster.pid")" ;;
    remove)
        if [[ -f $state/home ]]; then
            home=$(cat "$state/home")
            [[ -f $home/data/postmaster.pid ]] && { stop 2>/dev/null || true; }
            rm -rf "$home"
        fi
        rm -rf "$state" ;;
    *) echo "pg_server.sh: start, stop, kill or remove, not $action" >&2; exit 2 ;;
esac
