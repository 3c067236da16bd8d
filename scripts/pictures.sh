#!/usr/bin/env bash
# Makes the README's pictures again, docs/*.png, from the local run on a virtual screen:
# starts Xvfb (1280x1024, no window manager, as the shell-replacing session has), runs
# scripts/run.sh on it with a run folder of its own, gives the database two days of history
# (scripts/history.sh), waits until live values have reached the windows, then photographs each
# program's main window and the client's graph and table windows, reached by their keys.
#
#   bash scripts/pictures.sh          after a build (bash scripts/build.sh or scripts/run.sh)
#
# The console listens on TCP port 7777: stop any other local run first.
# Environment (optional): VELSKAR_BIN (default build/bin), VELSKAR_PICTURES_DISPLAY (default :77).
set -euo pipefail
cd "$(dirname "$0")/.."
src=$(pwd)

need=()
command -v Xvfb >/dev/null || need+=(xvfb)
command -v xdotool >/dev/null || need+=(xdotool)
command -v import >/dev/null || need+=(imagemagick)
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${need[@]}"
fi

display=${VELSKAR_PICTURES_DISPLAY:-:77}
work=$(mktemp -d)
run=$work/run
out=$src/docs
mkdir -p "$out"
xvfb_pid=""
run_pid=""
finish() {
  [ -n "$run_pid" ] && kill -TERM "$run_pid" 2>/dev/null && wait "$run_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

# A free loopback port for the run's database.
db_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
VELSKAR_NO_BUILD=1 VELSKAR_BIN="${VELSKAR_BIN:-$src/build/bin}" VELSKAR_RUN_DIR="$run" \
  VELSKAR_RUN_DB_PORT="$db_port" bash scripts/run.sh >"$work/run.log" 2>&1 &
run_pid=$!

window() {  # TITLE: the id of the program window whose title starts so, waiting for it
  local id="" n=0
  while [ -z "$id" ] && [ $n -lt 300 ]; do
    id=$(xdotool search --onlyvisible --name "^$1" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] || { sleep 0.1; n=$((n + 1)); }
  done
  [ -n "$id" ] || { echo "pictures.sh: no window '$1'; see $work/run.log" >&2; cat "$work/run.log" >&2; exit 1; }
  echo "$id"
}
shoot() {  # ID FILE: raises the window, gives it the keyboard, waits for a repaint, photographs
  xdotool windowraise "$1" windowfocus "$1"
  sleep 3
  import -window "$1" "$out/$2"
  echo "docs/$2"
}
key() {  # ID KEY: a key press in that window
  xdotool windowfocus "$1" key "$2"
}

console=$(window "SENKAR-Velskar ЛОКАЛЬНАЯ")
service=$(window "Служба приема")
client=$(window "SENKAR-Velskar Клиент")
VELSKAR_RUN_DIR="$run" bash scripts/history.sh 2 >/dev/null
# The service stores the console's state every second; the client shows it about a second later,
# and the graph windows load the history when they are brought up.
sleep 15

key "$console" F2
shoot "$console" console.png
shoot "$service" service.png
key "$client" F2
shoot "$client" client-mimic.png
key "$client" F3
shoot "$client" client-graphs.png
key "$client" F8
shoot "$client" client-summary.png
