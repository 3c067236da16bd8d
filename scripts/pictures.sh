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
# Environment (optional): VELSKAR_BIN, where the built programs lie (default build/bin).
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

work=$(mktemp -d)
run=$work/run
out=$src/docs
mkdir -p "$out"
xvfb_pid=""
run_pid=""
finish() {
  local status=$?
  if [ -n "$run_pid" ]; then kill -TERM "$run_pid" 2>/dev/null; wait "$run_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
  exit $status
}
trap finish EXIT

# Xvfb picks a free display number itself and writes it once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
if [ ! -s "$work/display" ]; then
  echo "pictures.sh: Xvfb did not start" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=:$(tr -dc '0-9' <"$work/display")

# A free loopback port for the run's database.
db_port=$(perl -MIO::Socket::INET -e '
  my $s = IO::Socket::INET->new(LocalAddr => "127.0.0.1", LocalPort => 0, Proto => "tcp", Listen => 1)
    or die "no free port: $!\n";
  print $s->sockport, "\n";')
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
VELSKAR_RUN_DIR="$run" bash scripts/history.sh 3 >/dev/null
# An operator's set point, as the client's F7 dialog writes it: both sections and both
# flocculant dosers in automatic mode (2). The service forwards rows written after its start,
# from its sixteenth second on; the console then doses from the specific consumptions.
sleep 17
mariadb --no-defaults --socket="$run/db/mysqld.sock" -u"$(id -un)" velskar -e \
  "INSERT INTO control_vector (RecMoment, UserName, ModeR1, ModeR2, ModeFL1, ModeFL2)
   VALUES (NOW(), 'pictures', 2, 2, 2, 2)"
# The service stores the console's state every second; the client shows it about a second later.
sleep 12

key "$console" F2
shoot "$console" console.png
shoot "$service" service.png
key "$client" F2
shoot "$client" client-mimic.png
# The graphs and the table open on today's production day, which may not have begun (before the
# shift start hour): they are shown for the day before, the whole of which the history holds.
# The graph window's date picker lies at the right of its title strip; the table's has the focus.
key "$client" F3
sleep 2
xdotool mousemove 1186 88 click 1 key Down key Return
shoot "$client" client-graphs.png
key "$client" F8
sleep 2
xdotool key Down key Return
shoot "$client" client-summary.png
