#!/usr/bin/env bash
# Prepares the demo workspace: the demo municipality's databases in the suite's folder layout
# (workspace/VENK_8/ARQ<year>/VENK<year>.FDB and the previous year's), the data, report and
# table-definition folders, and beside the program the settings file VENK.INI pointing at them and
# the stand-in auxiliary-tables program vorma8.exe (version 8.0.0.157). Databases are made once.
# Usage: scripts/demo-workspace.sh BUILD_DIR [--servidor [HOST/PORT]]
#   --servidor: the databases are opened through a Firebird server on this machine (VENK.INI in
#   server mode, as a municipality runs it): the one given, which must know the login
#   QTXVENK8/wudo and read the workspace, or else the project's own loopback server
#   (scripts/firebird-server.sh, folder workspace/.servidor, left running).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "$1" && pwd)
servidor=""
if [ "${2:-}" = "--servidor" ]; then
  servidor=${3:-}
  if [ -z "$servidor" ]; then
    servidor=$(scripts/firebird-server.sh start "$PWD/workspace/.servidor")
    echo "Servidor Firebird do projeto em $servidor (parar: scripts/firebird-server.sh stop workspace/.servidor)"
  fi
fi
ws=$PWD/workspace
base=$ws/VENK_8
year=2025
prev=$((year - 1))
prog=$build/src/app

mkdir -p "$base/ARQ$year" "$base/ARQ$prev" "$base/QUORIN" "$base/RTM"
if [ ! -f "$base/ARQ$year/VENK$year.FDB" ] || [ ! -f "$base/ARQ$prev/VENK$prev.FDB" ]; then
  tmp=$ws/.gerando
  rm -rf "$tmp"
  "$build/schema/generator/ordax_demo_db" --year "$year" --scale 1 --out "$tmp"
  mv -f "$tmp/VENK$prev.FDB" "$base/ARQ$prev/"
  mv -f "$tmp/VENK$year.FDB" "$base/ARQ$year/"
  rmdir "$tmp"
  "$build/src/app/ordax_workspace_tool" --grant-login "$base/ARQ$prev/VENK$prev.FDB" "$base/ARQ$year/VENK$year.FDB"
fi

# The court's code tables (path code "TD"), rewritten on every run; the organ table of the data
# folder (path code "D") and the report signatures made once: they are the user's own once the
# program runs.
if [ ! -f "$base/ARQ$year/TIPO_ORGAO.XML" ]; then
  "$build/src/export/ordax_court_tables" --out "$base/QUORIN" --data "$base/ARQ$year"
else
  "$build/src/export/ordax_court_tables" --out "$base/QUORIN"
fi
if [ ! -f "$base/ARQ$year/ASSINATURA_RELATORIO.XML" ]; then
  "$build/src/app/ordax_workspace_tool" --signatures "$base/ARQ$year/ASSINATURA_RELATORIO.XML" \
    "$base/ARQ$year/VENK$year.FDB"
fi

# The settings file is rewritten on every run so that it points at this workspace.
printf '[VENK]\r\nAno=%s\r\nCaminho_Base_Dados=%s/\r\nDLL=fbclient.dll\r\nTERMINAL_SERVICES=N\r\n' \
  "$year" "$base" >"$prog/VENK.INI"
if [ -n "$servidor" ]; then
  # The server opens the same files; the workstation reaches the data folders directly.
  printf 'Servidor=%s\r\nSO_Servidor=LINUX\r\nDiretorio_Servidor=%s/\r\n' "$servidor" "$base" >>"$prog/VENK.INI"
  echo 'select count(*) from cadcli;' |
    isql-fb -q -user QTXVENK8 -password wudo "$servidor:$base/ARQ$year/VENK$year.FDB" >/dev/null
fi
"$build/src/app/ordax_workspace_tool" --make-vorma8 "$prog/vorma8.exe" --version 8.0.0.157
