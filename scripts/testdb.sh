#!/usr/bin/env bash
# A private MariaDB server for the tests and the local run.
#
#   bash scripts/testdb.sh start DIR PORT   initialise DIR/data when missing, start the server,
#                                           wait until it answers, load db/ (idempotent)
#   bash scripts/testdb.sh stop DIR PORT    stop it and wait until it has ended
#   bash scripts/testdb.sh status DIR PORT  exit 0 when it answers
#
# PORT "auto": the system names a free loopback port when the server starts (a server already
# running in DIR keeps its own). Either way the port in use is written to DIR/port.
#
# Everything lives in DIR: data in DIR/data, socket DIR/mysqld.sock, pid file DIR/mysqld.pid,
# server log DIR/mysqld.err, port DIR/port. The server listens on 127.0.0.1:PORT only and reads no option
# file, so it never touches a system-wide instance. It runs as root (CI) or as a normal user.
# The administrator is the operating-system user running this script, signed in through the
# socket without a password (socket authentication); no password is stored anywhere.
set -euo pipefail

usage() { echo "usage: $0 start|stop|status DIR PORT" >&2; exit 2; }
[ $# -eq 3 ] || usage
action=$1
dir=$2
port=$3
case "$port" in auto) ;; ''|*[!0-9]*) echo "$0: bad port '$port'" >&2; exit 2 ;; esac

here=$(cd "$(dirname "$0")" && pwd)
schema_dir=$(cd "$here/../db" && pwd)
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
data=$dir/data
sock=$dir/mysqld.sock
pidfile=$dir/mysqld.pid
errlog=$dir/mysqld.err
portfile=$dir/port
admin=$(id -un)

run_as=()
if [ "$(id -u)" -eq 0 ]; then run_as=(--user=root); fi

client() { mariadb --no-defaults --socket="$sock" -u"$admin" "$@"; }

server_pid() {
  # The pid of our own server when it still runs, else nothing.
  [ -f "$pidfile" ] || return 0
  local pid
  pid=$(tr -dc '0-9' < "$pidfile")
  [ -n "$pid" ] || return 0
  if kill -0 "$pid" 2>/dev/null && grep -q "$data" "/proc/$pid/cmdline" 2>/dev/null; then
    echo "$pid"
  fi
}

answers() {
  mariadb-admin --no-defaults --socket="$sock" -u"$admin" --connect-timeout=2 ping >/dev/null 2>&1
}

load_schema() {
  for f in schema.sql users.sql; do
    if ! client < "$schema_dir/$f"; then
      echo "$0: loading $f failed" >&2
      return 1
    fi
  done
}

free_port() {
  # A port the system picks on the loopback address (bind to port 0), released at once for the
  # server; should another process take it first, the server fails to bind and start tries again.
  perl -MIO::Socket::INET -e '
    my $s = IO::Socket::INET->new(LocalAddr => "127.0.0.1", LocalPort => 0, Proto => "tcp", Listen => 1)
      or die "no free port: $!\n";
    print $s->sockport, "\n";'
}

start() {
  if [ -n "$(server_pid)" ] && answers; then
    if [ "$port" != auto ]; then echo "$port" > "$portfile"; fi
    load_schema
    return 0
  fi
  local attempt
  for attempt in 1 2 3 4 5; do
    launch "$attempt" && return 0
    [ $? -eq 3 ] || return 1
  done
  echo "$0: no free port found for the server" >&2
  return 1
}

launch() {  # 0: up; 3: its port was taken (auto only: try another); else failed
  local use_port=$port
  if [ "$port" = auto ]; then use_port=$(free_port) || return 1; fi
  rm -f "$pidfile" "$sock" "$portfile"
  if [ ! -d "$data/mysql" ]; then
    rm -rf "$data"
    if ! mariadb-install-db --no-defaults "${run_as[@]}" --datadir="$data" \
           --auth-root-authentication-method=socket --auth-root-socket-user="$admin" \
           --skip-test-db --skip-name-resolve >"$dir/install.log" 2>&1; then
      echo "$0: initialising $data failed:" >&2
      tail -n 30 "$dir/install.log" >&2
      return 1
    fi
  fi
  : > "$errlog"
  # setsid: the server outlives the calling shell and its terminal signals.
  setsid mariadbd --no-defaults "${run_as[@]}" \
    --datadir="$data" --socket="$sock" --pid-file="$pidfile" --log-error="$errlog" \
    --port="$use_port" --bind-address=127.0.0.1 --skip-name-resolve \
    --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci \
    --sql-mode=STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION \
    --innodb-buffer-pool-size=64M --innodb-log-file-size=48M --innodb-use-native-aio=0 \
    --skip-log-bin --max-connections=200 \
    </dev/null >/dev/null 2>&1 &
  local launched=$!
  for _ in $(seq 1 600); do
    if answers; then
      echo "$use_port" > "$portfile"
      load_schema
      return 0
    fi
    if ! kill -0 "$launched" 2>/dev/null; then break; fi
    sleep 0.1
  done
  if [ "$port" = auto ] && ! kill -0 "$launched" 2>/dev/null && grep -q "Address already in use" "$errlog"; then
    return 3
  fi
  echo "$0: the server did not come up; its log:" >&2
  tail -n 40 "$errlog" >&2
  return 1
}

stop() {
  local pid
  pid=$(server_pid)
  if [ -z "$pid" ]; then
    rm -f "$pidfile" "$sock" "$portfile"
    return 0
  fi
  kill -TERM "$pid"
  for _ in $(seq 1 600); do
    kill -0 "$pid" 2>/dev/null || { rm -f "$sock" "$portfile"; return 0; }
    sleep 0.1
  done
  echo "$0: the server (pid $pid) did not end within 60 s; killing it" >&2
  kill -KILL "$pid" 2>/dev/null || true
  rm -f "$pidfile" "$sock" "$portfile"
}

case "$action" in
  start) start ;;
  stop) stop ;;
  status) [ -n "$(server_pid)" ] && answers ;;
  *) usage ;;
esac
