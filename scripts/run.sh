#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole system locally:
#   - a private MariaDB server with the schema (its own folder and loopback port),
#   - the plant-module simulator on pseudo-terminals (the console's input and output lines),
#   - a pseudo-terminal bridge: the serial line between the console and the reception service,
#   - Velskar_Local, Velskar_service and Velskar, each in its own folder under the run folder
#     with settings files that connect them,
# on the desktop when there is one, else offscreen. Ctrl+C stops everything.
#
# Environment (all optional):
#   VELSKAR_RUN_DIR      the run folder (default ./run in the source tree)
#   VELSKAR_RUN_DB_PORT  the database's loopback port (default 33316)
#   VELSKAR_NO_BUILD=1   skip the install and build; run the programs of VELSKAR_BIN
#   VELSKAR_BIN          where the built programs lie (default build/bin)
#   VELSKAR_RUN_LOCALE   the programs' locale (default ru_RU.UTF-8, the operators' one: decimal
#                        comma, Russian month names); made from the system's locale sources
#                        into the run folder when the system has not generated it
#
# While it runs, the simulated plant takes commands through the file <run>/modsim.cmd:
#   echo "set 1 1 450" > run/modsim.cmd     section 1, channel 1 (pulp flow) swings around 450
#   echo "show" > run/modsim.cmd            the values; the answer goes to <run>/logs/modsim.log
set -euo pipefail
cd "$(dirname "$0")/.."
src=$(pwd)

if [ "${VELSKAR_NO_BUILD:-0}" != 1 ]; then
  bash scripts/install-deps.sh run
  bash scripts/build.sh
fi
bin=${VELSKAR_BIN:-$src/build/bin}

run=${VELSKAR_RUN_DIR:-$src/run}
port=${VELSKAR_RUN_DB_PORT:-33316}
case "$port" in ''|*[!0-9]*) echo "run.sh: bad port '$port'" >&2; exit 2 ;; esac
mkdir -p "$run"
run=$(cd "$run" && pwd)
dev=$run/dev
logs=$run/logs
mkdir -p "$dev" "$logs"

for tool in velskar_modsim velskar_ptybridge velskar_ini; do
  if [ ! -x "$bin/$tool" ]; then
    echo "run.sh: $bin/$tool is missing: the build did not make it" >&2
    exit 1
  fi
done

# --- locale ------------------------------------------------------------------------------------
# The operators work in a Russian locale. When the system has not generated it, it is made from
# the locale sources (package locales) into the run folder and found there through LOCPATH;
# nothing of the system changes. Without the sources the programs run in C.UTF-8.
want_locale=${VELSKAR_RUN_LOCALE:-ru_RU.UTF-8}
has_locale() {  # NAME: true when the C library can load it (LOCPATH as set now)
  LC_ALL=$1 locale -k LC_NUMERIC >/dev/null 2>&1 && [ "$(LC_ALL=$1 locale charmap 2>/dev/null)" = UTF-8 ]
}
run_locale=C.UTF-8
locpath=""
if has_locale "$want_locale"; then
  run_locale=$want_locale
else
  lang=${want_locale%%.*}
  if command -v localedef >/dev/null 2>&1 && [ -f "/usr/share/i18n/locales/$lang" ]; then
    mkdir -p "$run/locale"
    if [ -d "$run/locale/$want_locale" ] ||
       localedef -i "$lang" -f UTF-8 "$run/locale/$want_locale" >"$logs/localedef.log" 2>&1; then
      if LOCPATH=$run/locale has_locale "$want_locale"; then
        run_locale=$want_locale
        locpath=$run/locale
        echo "Locale: $want_locale made in $locpath; a program started by hand needs LOCPATH=$locpath"
      fi
    fi
  fi
  if [ "$run_locale" != "$want_locale" ]; then
    echo "run.sh: the locale $want_locale cannot be made here (package locales missing?); using $run_locale" >&2
  fi
fi
# Only the programs run in it; the scripts' own tools keep the caller's locale.
program_env=(LANG="$run_locale" LC_ALL="$run_locale" LANGUAGE=)
[ -n "$locpath" ] && program_env+=(LOCPATH="$locpath")

# --- settings files --------------------------------------------------------------------------
# A program's settings file is the program's own once it is there: what an engineer sets in a
# program and the program saves stays from one run to the next. At every start the run writes
# only what it must own:
#   - the wiring of this run: the database's address (its port may differ from run to run) and
#     the pseudo-terminals the simulator and the bridge make in this run folder;
#   - ShutdownOnExit 0 and ReplaceShell 0: a local run never halts the machine it runs on nor
#     takes its desktop's place.
# Everything else (the plant's constants, the links' prefix, start-up switches, calibrations) is
# written only into a file that is not there yet. A run folder made before keeps its files: to
# start a program afresh, remove its settings file (e.g. run/Velskar/Velskar.INI).
#
# set_ini FILE SECTION KEY VALUE [SECTION KEY VALUE ...]: written by the programs' own ini class
# (tools/velskar_ini), so the file holds exactly what the programs would write.
set_ini() {
  "$bin/velskar_ini" "$@"
}

# The plant's reagent limits, the same for the console and the client (its "Константы для
# расчетов" show them), chosen so that the flows in automatic mode lie inside the graph windows'
# default scales: with a solids load of 80-139 t/h the collector at 4500 ml/t doses 360-625 l/h
# (scale 0-1200, its consumption 1500-9000), the frother at 250 ml/t 20-35 l/h (0-60; 50-400),
# the flocculant at 280 ml/t 22-39 l/h (0-400; 40-320).
plant_limits=(CONST MAX_TRRS 1200 CONST MAX_ZRRS 9000 CONST MAX_TRRP 60 CONST MAX_ZRRP 400
  CONST MAX_TRFL 400 CONST MAX_ZRFL 320)

# Copies a program into its own folder (a program finds its settings file beside its real
# path, so a symbolic link would not do); false when the build has not made it.
place() {
  local name=$1
  mkdir -p "$run/$name"
  if [ ! -x "$bin/$name" ]; then
    echo "run.sh: $name is not built yet; it is left out" >&2
    return 1
  fi
  cp -f "$bin/$name" "$run/$name/$name.new"
  mv -f "$run/$name/$name.new" "$run/$name/$name"
  # The print templates are files of the operator programs: they lie beside them.
  case $name in
    Velskar|Velskar_Local)
      mkdir -p "$run/$name/Template"
      cp -f "$src"/Template/*.html "$run/$name/Template/" ;;
  esac
}

host="127.0.0.1:$port"

# --- start -------------------------------------------------------------------------------------
pids=()
names=()
db_started=0
cleanup() {
  trap - INT TERM EXIT
  echo
  echo "Stopping..."
  # The programs first (SIGTERM closes each as a session end would: workers stopped, settings
  # saved), then the simulator and the bridge, then the database.
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill -TERM "${pids[$i]}" 2>/dev/null || true
  done
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    local pid=${pids[$i]} n=0
    while kill -0 "$pid" 2>/dev/null && [ $n -lt 100 ]; do sleep 0.1; n=$((n + 1)); done
    if kill -0 "$pid" 2>/dev/null; then
      echo "run.sh: ${names[$i]} did not end within 10 s; killing it" >&2
      kill -KILL "$pid" 2>/dev/null || true
    fi
    wait "$pid" 2>/dev/null || true
  done
  if [ $db_started = 1 ]; then
    bash "$src/scripts/testdb.sh" stop "$run/db" "$port" || true
  fi
  echo "Stopped. Logs: $logs"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

start_bg() {  # NAME LOGFILE COMMAND...: runs in the background, remembered for the stop
  local name=$1 log=$2
  shift 2
  "$@" > "$log" 2>&1 &
  pids+=($!)
  names+=("$name")
}

wait_link() {  # waits until a device link exists (the simulator or the bridge made it)
  local link=$1 n=0
  while [ ! -e "$link" ] && [ $n -lt 100 ]; do sleep 0.1; n=$((n + 1)); done
  if [ ! -e "$link" ]; then
    echo "run.sh: $link did not appear; see $logs" >&2
    exit 1
  fi
}

echo "Database: 127.0.0.1:$port, data in $run/db"
db_started=1
bash scripts/testdb.sh start "$run/db" "$port"

# The simulated plant: the console's input modules on one line, its output modules on another,
# with a running plant (density g/l, pulp flow m3/h, two tank levels %), every value swinging
# by up to 12 % around the one set here. The values stay inside the graph windows' default
# scales: density at most 269 (0-300), pulp flow at most 515 (0-1000), solids load
# density x flow x 0.001 at most 139 t/h (0-150), levels at most 69 % (0-100).
rm -f "$run/modsim.cmd"
mkfifo "$run/modsim.cmd"
rm -f "$dev/modules_in" "$dev/modules_out" "$dev/link_console" "$dev/link_service"
# Opened for reading and writing, the command file never reports its end to the simulator.
start_bg velskar_modsim "$logs/modsim.log" \
  bash -c 'exec "$0" "$@" 0<>"'"$run/modsim.cmd"'"' "$bin/velskar_modsim" \
  --pty "$dev/modules_in" --pty "$dev/modules_out" \
  --set 1:0=240 --set 1:1=460 --set 1:2=55 --set 1:3=48 \
  --set 2:0=225 --set 2:1=410 --set 2:2=61 --set 2:3=52 --vary 0.12
start_bg velskar_ptybridge "$logs/ptybridge.log" "$bin/velskar_ptybridge" "$dev/link_console" "$dev/link_service"
for l in modules_in modules_out link_console link_service; do wait_link "$dev/$l"; done

# The console: the simulator's lines, the bridge's console end, its TCP server on 7777.
if place Velskar_Local; then
  ini=$run/Velskar_Local/Velskar_Local.INI
  fresh=0
  [ -e "$ini" ] || fresh=1
  set_ini "$ini" MySQL Host "$host" COM HardReadPort "$dev/modules_in" COM HardWritePort "$dev/modules_out" \
    COM ServerLinkPort "$dev/link_console" System ShutdownOnExit 0 System ReplaceShell 0
  if [ $fresh = 1 ]; then
    set_ini "$ini" COM ServerLinkPrefix PUF1 System AutoStartControl 1 System LanServer 1 "${plant_limits[@]}"
    # The output modules as 4-20 mA outputs: each flow's full scale (the limits above) gives
    # 20 mA, no flow 4 mA, so every dosed flow is written within the module's range.
    for s in 1 2; do
      for out in OARS:1200 OARP:60 OAFL:400; do
        sec=${out%%:*}_${s}_CALIBR
        set_ini "$ini" "$sec" Size 2 "$sec" AVal0 0 "$sec" FVal0 4 "$sec" AVal1 "${out#*:}" "$sec" FVal1 20
      done
    done
  fi
  # The specific consumptions the plant starts with; a console that has run before keeps the
  # set points it saved. The modes come from the operator (F7).
  if ! grep -q '^\[LastSet\]' "$ini" 2>/dev/null; then
    for s in 1 2; do
      set_ini "$ini" LastSet "ZRRS$s" 4500 LastSet "ZRRP$s" 250 LastSet "ZRFL$s" 280
    done
  fi
fi
# The service: the bridge's other end, TCP to the console as the fall-back, the database.
if place Velskar_service; then
  ini=$run/Velskar_service/Velskar_service.INI
  fresh=0
  [ -e "$ini" ] || fresh=1
  set_ini "$ini" MySQL HostName "$host" PUF port_name "$dev/link_service"
  if [ $fresh = 1 ]; then
    set_ini "$ini" main AutoStart 1 main AutoHide 0 MySQL Login root PUF link_prefix PUF1 PUF enable_ip_link 1 \
      PUF PUF_ip 127.0.0.1
  fi
fi
# The client: the database only, and the plant's limits for its calculations.
if place Velskar; then
  ini=$run/Velskar/Velskar.INI
  fresh=0
  [ -e "$ini" ] || fresh=1
  set_ini "$ini" MySQL Host "$host" System ShutdownOnExit 0 System ReplaceShell 0
  if [ $fresh = 1 ]; then
    set_ini "$ini" System AutoStartControl 1 "${plant_limits[@]}"
  fi
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "Starting the programs on the desktop."
else
  export QT_QPA_PLATFORM=offscreen
  echo "Note: no desktop (neither DISPLAY nor WAYLAND_DISPLAY is set): the programs run offscreen,"
  echo "      without visible windows. Their work shows in the database and in $logs."
fi
echo "Locale of the programs: $run_locale"
programs=()
for p in Velskar_Local Velskar_service Velskar; do
  if [ -x "$run/$p/$p" ]; then
    start_bg "$p" "$logs/$p.log" env "${program_env[@]}" bash -c 'cd "$1" && exec "./$2"' _ "$run/$p" "$p"
    programs+=("$p")
    sleep 1  # the console opens its ports before the service looks for it
  fi
done

# A program that ends right after its start (a second copy refused, a settings error) must not
# go unnoticed: each is checked a few seconds later.
sleep 3
ended=0
for ((i = 0; i < ${#pids[@]}; i++)); do
  name=${names[$i]}
  kill -0 "${pids[$i]}" 2>/dev/null && continue
  status=0
  wait "${pids[$i]}" 2>/dev/null || status=$?
  case "$name" in
    velskar_modsim|velskar_ptybridge) log=$logs/${name#velskar_}.log ;;
    *) log=$logs/$name.log ;;
  esac
  echo "run.sh: $name ENDED right after its start (exit status $status); its log: $log" >&2
  [ -s "$log" ] && tail -n 5 "$log" | sed 's/^/    /' >&2
  ended=$((ended + 1))
done
if [ $ended -gt 0 ]; then
  echo "run.sh: $ended of the started processes did not stay up; the others go on." >&2
fi

restart_env="LANG=$run_locale LC_ALL=$run_locale"
[ -n "$locpath" ] && restart_env+=" LOCPATH=$locpath"
cat <<EOF

Running in the locale $run_locale. Run folder: $run
  database      mariadb --no-defaults --socket=$run/db/mysqld.sock velskar
  plant         echo "set 1 1 450" > $run/modsim.cmd   (section 1 pulp flow; "show" writes to $logs/modsim.log)
  logs          $logs
  restart       cd $run/<program> && $restart_env ./<program> &
Press Ctrl+C to stop everything.
EOF

# Runs until Ctrl+C, or until every program has ended.
while :; do
  alive=0
  for ((i = 0; i < ${#pids[@]}; i++)); do
    case "${names[$i]}" in velskar_modsim|velskar_ptybridge) continue ;; esac
    kill -0 "${pids[$i]}" 2>/dev/null && alive=1
  done
  if [ $alive = 0 ]; then
    echo "The programs have ended."
    break
  fi
  sleep 1
done
