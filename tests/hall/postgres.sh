#!/usr/bin/env bash
# A real PostgreSQL 15 for the hall's tests, on a Unix socket only, its data in a temporary folder outside
# the checkout. PostgreSQL refuses to run as root: as root it runs as nobody.
#   postgres.sh start INFO   starts a cluster and writes its socket folder into the file INFO
#   postgres.sh stop INFO    stops the cluster that INFO names and removes its folder
#   postgres.sh halt INFO    stops it and keeps its data;  postgres.sh resume INFO  starts it again
#   postgres.sh replica INFO REPLICA_INFO   a streaming replica of INFO's cluster, started likewise
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 start|stop|halt|resume|replica INFO [REPLICA_INFO]" >&2; exit 64; }
bin=$(ls -d /usr/lib/postgresql/15/bin 2>/dev/null || dirname "$(command -v pg_ctl)")
info=$2

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    (cd / && runuser -u nobody -- "$@")
  else
    "$@"
  fi
}

case "$1" in
  start)
    folder=$(mktemp -d "${TMPDIR:-/tmp}/glimmerquake-hall-pg-XXXXXX")
    chmod 755 "$folder"
    [ "$(id -u)" -eq 0 ] && chown nobody "$folder"
    as_owner "$bin/initdb" -D "$folder/data" -U hall --auth=trust --no-sync -E UTF8 --locale=C.UTF-8 >"$folder/initdb.log" 2>&1 ||
      { cat "$folder/initdb.log" >&2; exit 1; }
    echo "$folder" >"$info"
    "$0" resume "$info" || { cat "$folder/server.log" >&2; exit 1; }
    ;;
  replica)
    primary=$(cat "$info")
    folder=$(mktemp -d "${TMPDIR:-/tmp}/glimmerquake-hall-pg-XXXXXX")
    chmod 755 "$folder"
    [ "$(id -u)" -eq 0 ] && chown nobody "$folder"
    # -R writes the standby's settings: it follows the primary through its socket; -c fast: no wait for
    # the next checkpoint.
    as_owner "$bin/pg_basebackup" -h "$primary" -U hall -D "$folder/data" -R -X stream -c fast >"$folder/basebackup.log" 2>&1 ||
      { cat "$folder/basebackup.log" >&2; exit 1; }
    echo "$folder" >"$3"
    "$0" resume "$3" || { cat "$folder/server.log" >&2; exit 1; }
    ;;
  halt)
    as_owner "$bin/pg_ctl" -D "$(cat "$info")/data" -m fast -w -t 60 stop >/dev/null
    ;;
  resume)
    folder=$(cat "$info")
    as_owner "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 60 \
      -o "-k $folder -c listen_addresses='' -c max_connections=300" start >/dev/null
    ;;
  stop)
    [ -f "$info" ] || exit 0
    folder=$(cat "$info")
    as_owner "$bin/pg_ctl" -D "$folder/data" -m fast -w -t 60 stop >/dev/null || true
    rm -rf "$folder" "$info"
    ;;
  *) echo "usage: $0 start|stop INFO" >&2; exit 64 ;;
esac
