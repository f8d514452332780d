#!/usr/bin/env bash
# A Firebird 3 server of the project on loopback, apart from the machine's own service: its
# configuration, lock folder and security database (SYSDBA/masterkey and the suite's login
# QTXVENK8/wudo) live in FOLDER; nothing under the machine's Firebird folders is written.
#   scripts/firebird-server.sh start FOLDER   starts it on a free port; prints "127.0.0.1/PORT"
#   scripts/firebird-server.sh stop FOLDER    stops it (nothing when it does not run)
# The security database is a copy of ORDAX_FIREBIRD_SECURITY_TEMPLATE (default: the machine's),
# whose users are then set in the copy alone.
set -euo pipefail
cmd=${1:-}
dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "uso: $0 start|stop PASTA" >&2; exit 2; }
lib=/usr/lib/x86_64-linux-gnu/firebird/3.0
server=/usr/sbin/firebird

stop() {
  [ -f "$dir/server.pid" ] || return 0
  local pid
  pid=$(cat "$dir/server.pid")
  if kill "$pid" 2>/dev/null; then
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  fi
  rm -f "$dir/server.pid"
}

# firebird.conf of FOLDER: its own security database, loopback only, the port when given.
conf() {
  {
    printf 'SecurityDatabase = %s\nRemoteBindAddress = 127.0.0.1\n' "$dir/security3.fdb"
    [ -z "$1" ] || printf 'RemoteServicePort = %s\n' "$1"
  } >"$dir/firebird.conf"
}

listens() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

free_port() {
  local p
  for _ in $(seq 50); do
    p=$((20000 + RANDOM % 40000))
    listens "$p" || { echo "$p"; return 0; }
  done
  return 1
}

start() {
  mkdir -p "$dir/lock" "$dir/tmp" "$dir/intl"
  dir=$(cd "$dir" && pwd)
  for e in plugins firebird.msg plugins.conf UDF; do ln -sfn "$lib/$e" "$dir/$e"; done
  # The character sets are found only through a real folder.
  cp -f "$lib/intl/libfbintl.so" "$lib/intl/fbintl.conf" "$dir/intl/"
  local template=${ORDAX_FIREBIRD_SECURITY_TEMPLATE:-/var/lib/firebird/3.0/system/security3.fdb}
  rm -f "$dir/security3.fdb"
  cp "$template" "$dir/security3.fdb" ||
    { echo "Não foi possível copiar o banco de segurança $template" >&2; return 1; }
  chmod 600 "$dir/security3.fdb"
  export FIREBIRD=$dir FIREBIRD_LOCK=$dir/lock FIREBIRD_TMP=$dir/tmp
  # The configuration names the copy before the engine runs: without it the embedded engine of
  # isql would manage the users of the machine's own security database.
  conf ""
  local out
  if ! out=$(isql-fb -q -user SYSDBA "$dir/security3.fdb" 2>&1 <<'SQL'
create or alter user SYSDBA password 'masterkey' using plugin Srp;
create or alter user QTXVENK8 password 'wudo' using plugin Srp;
commit;
SQL
  ) || [ -n "$out" ]; then
    echo "Não foi possível criar os usuários do servidor em $dir/security3.fdb: $out" >&2
    return 1
  fi
  # A port found free may be taken before the server binds it: then another one is tried.
  local port pid
  for _ in 1 2 3 4 5; do
    port=$(free_port)
    conf "$port"
    "$server" >"$dir/server.log" 2>&1 </dev/null &
    pid=$!
    echo "$pid" >"$dir/server.pid"
    for _ in $(seq 200); do
      if listens "$port"; then echo "127.0.0.1/$port"; return 0; fi
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    stop
  done
  echo "Não foi possível iniciar o servidor Firebird (ver $dir/server.log)" >&2
  return 1
}

case $cmd in
  start) stop; start ;;
  stop) stop ;;
  *) echo "uso: $0 start|stop PASTA" >&2; exit 2 ;;
esac
