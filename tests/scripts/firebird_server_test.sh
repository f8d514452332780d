#!/usr/bin/env bash
# scripts/firebird-server.sh makes its own security database: from a template that lacks the
# suite's logins (an empty database, or one whose SYSDBA and suite login have other passwords) the
# started server knows SYSDBA/masterkey and QTXVENK8/wudo, and neither the template nor anything
# under the machine's Firebird folders is written.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
server=$here/../../scripts/firebird-server.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/ordax-fbserver-test.XXXXXX")
failures=0
servers=()
cleanup() {
  for s in "${servers[@]}"; do "$server" stop "$s" >/dev/null 2>&1; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FALHA: $*"; failures=$((failures + 1)); }

# What isql says of a login through a server: the user name, or the error.
login() { # ADDRESS FOLDER USER PASSWORD
  echo 'select current_user from rdb$database;' |
    isql-fb -q -user "$3" -password "$4" "$1:$2/security3.fdb" 2>&1 | tr -s ' \n' ' '
}

# Starts a server in FOLDER from TEMPLATE; prints its address.
start() { # FOLDER TEMPLATE
  servers+=("$1")
  ORDAX_FIREBIRD_SECURITY_TEMPLATE=$2 "$server" start "$1"
}

machine_dirs=()
for d in /var/lib/firebird /etc/firebird; do [ -d "$d" ] && machine_dirs+=("$d"); done
stamp=$work/stamp
touch "$stamp"
sleep 1

# Template 1: a database with no users at all.
empty=$work/empty.fdb
echo "create database '$empty'; commit;" | isql-fb -q -user SYSDBA >/dev/null 2>&1 ||
  { echo "FALHA: isql-fb não criou o banco vazio"; exit 1; }

# Template 2: SYSDBA and the suite's login with other passwords, made through a server started
# from template 1.
s0=$(start "$work/s0" "$empty") || { echo "FALHA: servidor não iniciou do banco vazio"; exit 1; }
echo "alter user QTXVENK8 password 'outra1'; alter user SYSDBA password 'outra2'; commit;" |
  isql-fb -q -user SYSDBA -password masterkey "$s0:$work/s0/security3.fdb" 2>&1
"$server" stop "$work/s0"
others=$work/others.fdb
cp "$work/s0/security3.fdb" "$others"

for template in "$empty" "$others"; do
  name=$(basename "$template")
  before=$(md5sum <"$template")
  folder=$work/srv-$name
  addr=$(start "$folder" "$template") || { fail "$name: o servidor não iniciou"; continue; }
  out=$(login "$addr" "$folder" SYSDBA masterkey)
  [[ $out == *SYSDBA* ]] || fail "$name: SYSDBA/masterkey recusado: $out"
  out=$(login "$addr" "$folder" QTXVENK8 wudo)
  [[ $out == *QTXVENK8* ]] || fail "$name: QTXVENK8/wudo recusado: $out"
  out=$(login "$addr" "$folder" QTXVENK8 outra1)
  [[ $out == *QTXVENK8* ]] && fail "$name: a senha do modelo ainda vale"
  "$server" stop "$folder"
  [ "$(md5sum <"$template")" = "$before" ] || fail "$name: o modelo foi alterado"
  echo "ok: $name"
done

if [ ${#machine_dirs[@]} -gt 0 ]; then
  written=$(find "${machine_dirs[@]}" -newer "$stamp" 2>/dev/null)
  [ -z "$written" ] || fail "arquivos da máquina gravados: $written"
fi

[ "$failures" -eq 0 ] || exit 1
echo "ok"
