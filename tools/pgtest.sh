#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests: its own data folder under /tmp, the loopback
# address only with a password made for this run (handed to libpq in a password file), a free
# port, the unix socket inside the folder. Independent of any cluster the Debian package
# created or started.
#
# Sourced:   . tools/pgtest.sh; pgtest_start; trap pgtest_stop EXIT
#            (pgtest_start exports VORDA_TEST_PG=postgresql://postgres@127.0.0.1:PORT/postgres,
#             PGPASSFILE and VORDA_PGTEST_DIR; pgtest_stop stops the server and removes the folder)
# Executed:  tools/pgtest.sh start   prints the three export lines to eval
#            tools/pgtest.sh stop [DIR]
#
# The server refuses to run as root: as root, the data folder belongs to the unprivileged
# "postgres" user of the Debian package (or "nobody") and the server runs as that user.

pgtest_bin() {
  local dir
  dir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  if [ -z "$dir" ] || [ ! -x "$dir/pg_ctl" ]; then
    echo "pgtest: no PostgreSQL server under /usr/lib/postgresql (apt-get install postgresql)" >&2
    return 1
  fi
  echo "$dir"
}

# Runs a command as the folder's owner: as root, the unprivileged user; otherwise as we are.
pgtest_as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    (cd "$VORDA_PGTEST_DIR" && runuser -u "$PGTEST_OWNER" -- "$@")
  else
    "$@"
  fi
}

# Whether something already listens on a loopback port.
pgtest_port_busy() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

pgtest_start() {
  local bin port locale tries=0
  bin=$(pgtest_bin) || return 1
  VORDA_PGTEST_DIR=$(mktemp -d /tmp/vorda-pg.XXXXXX) || return 1
  export VORDA_PGTEST_DIR
  PGTEST_OWNER=$(id -un)
  if [ "$(id -u)" -eq 0 ]; then
    if id postgres >/dev/null 2>&1; then PGTEST_OWNER=postgres; else PGTEST_OWNER=nobody; fi
    chown "$PGTEST_OWNER" "$VORDA_PGTEST_DIR"
  fi
  export PGTEST_OWNER
  # Code-point order and Unicode case rules where the C.UTF-8 locale exists.
  locale=C
  locale -a 2>/dev/null | grep -qix 'c\.utf-\?8' && locale=C.UTF-8
  # Other users of this machine reach the loopback address too: a password of this run's own.
  PGTEST_PASSWORD=$(head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
  (umask 077 && printf '%s\n' "$PGTEST_PASSWORD" >"$VORDA_PGTEST_DIR/password")
  [ "$(id -u)" -eq 0 ] && chown "$PGTEST_OWNER" "$VORDA_PGTEST_DIR/password"
  if ! pgtest_as_owner "$bin/initdb" -D "$VORDA_PGTEST_DIR/data" -U postgres -E UTF8 --locale="$locale" \
         --pwfile="$VORDA_PGTEST_DIR/password" --auth-local=trust --auth-host=scram-sha-256 \
         --no-instructions >"$VORDA_PGTEST_DIR/initdb.log" 2>&1; then
    cat "$VORDA_PGTEST_DIR/initdb.log" >&2
    pgtest_stop
    return 1
  fi
  pgtest_as_owner mkdir "$VORDA_PGTEST_DIR/sock"
  # The folder's socket (the folder is its owner's alone) and the loopback address with the password.
  pgtest_as_owner sh -c "printf '%s\n' 'local all all trust' 'host all all 127.0.0.1/32 scram-sha-256' \
    >'$VORDA_PGTEST_DIR/data/pg_hba.conf'"
  # Nothing here needs to survive a crash.
  pgtest_as_owner sh -c "printf '%s\n' \"listen_addresses = '127.0.0.1'\" \
    \"unix_socket_directories = '$VORDA_PGTEST_DIR/sock'\" 'fsync = off' 'synchronous_commit = off' \
    'full_page_writes = off' >>'$VORDA_PGTEST_DIR/data/postgresql.conf'"
  # A port nobody listens on; another process may take it first, so try again then.
  while :; do
    tries=$((tries + 1))
    port=$((20000 + RANDOM % 40000))
    pgtest_port_busy "$port" && continue
    if pgtest_as_owner "$bin/pg_ctl" -D "$VORDA_PGTEST_DIR/data" -l "$VORDA_PGTEST_DIR/server.log" \
         -o "-p $port" -w -t 60 start >"$VORDA_PGTEST_DIR/pg_ctl.log" 2>&1; then
      break
    fi
    if [ "$tries" -ge 5 ]; then
      echo "pgtest: the server did not start:" >&2
      cat "$VORDA_PGTEST_DIR/pg_ctl.log" "$VORDA_PGTEST_DIR/server.log" >&2
      pgtest_stop
      return 1
    fi
  done
  # pg_ctl -w has waited for the socket; the loopback address answers as well before going on.
  tries=0
  until "$bin/pg_isready" -q -h 127.0.0.1 -p "$port" -d postgres -U postgres; do
    tries=$((tries + 1))
    if [ "$tries" -ge 150 ]; then
      echo "pgtest: the server does not answer on 127.0.0.1:$port" >&2
      pgtest_stop
      return 1
    fi
    sleep 0.2
  done
  # The tests' processes find the password in a file of the invoking user's own.
  (umask 077 && printf '127.0.0.1:%s:*:postgres:%s\n' "$port" "$PGTEST_PASSWORD" >"$VORDA_PGTEST_DIR/pgpass")
  export PGPASSFILE="$VORDA_PGTEST_DIR/pgpass"
  export VORDA_TEST_PG="postgresql://postgres@127.0.0.1:$port/postgres"
  echo "pgtest: VORDA_TEST_PG=$VORDA_TEST_PG (folder $VORDA_PGTEST_DIR)" >&2
}

# Stops the server of VORDA_PGTEST_DIR (or of the folder given) and removes its folder.
# Safe to call more than once and after a failed start.
pgtest_stop() {
  local dir=${1:-${VORDA_PGTEST_DIR:-}} bin
  [ -n "$dir" ] && [ -d "$dir" ] || return 0
  case "$dir" in /tmp/vorda-pg.*) ;; *) echo "pgtest: not a test folder: $dir" >&2; return 1 ;; esac
  VORDA_PGTEST_DIR=$dir
  if [ -z "${PGTEST_OWNER:-}" ]; then PGTEST_OWNER=$(stat -c %U "$dir"); fi
  if [ -f "$dir/data/postmaster.pid" ] && bin=$(pgtest_bin); then
    if ! pgtest_as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w -t 30 stop >/dev/null 2>&1 &&
       ! pgtest_as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w -t 10 stop >/dev/null 2>&1; then
      # Never leave a server running without its folder.
      local pid
      pid=$(head -n 1 "$dir/data/postmaster.pid" 2>/dev/null || true)
      [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null || true
    fi
  fi
  rm -rf "$dir"
  unset VORDA_TEST_PG VORDA_PGTEST_DIR PGPASSFILE
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  case "${1:-}" in
    start)
      pgtest_start
      printf 'export VORDA_TEST_PG=%q\nexport PGPASSFILE=%q\nexport VORDA_PGTEST_DIR=%q\n' \
        "$VORDA_TEST_PG" "$PGPASSFILE" "$VORDA_PGTEST_DIR"
      ;;
    stop) pgtest_stop "${2:-}" ;;
    *) echo "usage: $0 start | stop [DIR]   (or source it and call pgtest_start / pgtest_stop)" >&2; exit 2 ;;
  esac
fi
