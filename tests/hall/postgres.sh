#!/usr/bin/env bash
# A real PostgreSQL 15 for the hall's tests, on a Unix socket only, its data in a temporary folder outside
# the checkout. PostgreSQL refuses to run as root: as root it runs as nobody.
#   postgres.sh start INFO   starts a cluster and writes its socket folder into the file INFO
#   postgres.sh stop INFO    stops the cluster that INFO names and removes its folder
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 start|stop INFO" >&2; exit 64; }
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
    as_owner "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 60 \
      -o "-k $folder -c listen_addresses='' -c max_connections=300" start >/dev/null ||
      { cat "$folder/server.log" >&2; exit 1; }
    echo "$folder" >"$info"
    ;;
  stop)
    [ -f "$info" ] || exit 0
    folder=$(cat "$info")
    as_owner "$bin/pg_ctl" -D "$folder/data" -m fast -w -t 60 stop >/dev/null || true
    rm -rf "$folder" "$info"
    ;;
  *) echo "usage: $0 start|stop INFO" >&2; exit 64 ;;
esac
