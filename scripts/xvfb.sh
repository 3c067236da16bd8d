#!/usr/bin/env bash
# A private X server for the window tests that must meet a real one: no window manager, a display
# number the server picks itself (the first free one), a cookie only this run knows.
#   bash scripts/xvfb.sh start <dir>          starts Xvfb, writes <dir>/display and <dir>/Xauthority
#   bash scripts/xvfb.sh start <dir> openbox  the same with the window manager openbox on it
#   bash scripts/xvfb.sh stop <dir>           stops it (and its window manager)
#   bash scripts/xvfb.sh exec <dir> <cmd>...  runs cmd on it (DISPLAY, XAUTHORITY, the xcb platform)
set -euo pipefail
what=$1 dir=$2
shift 2
wm=""
if [ "$what" = start ] && [ $# -gt 0 ]; then wm=$1; shift; fi

case "$what" in
start)
  [ -f "$dir/wm.pid" ] && kill "$(cat "$dir/wm.pid")" 2>/dev/null || true
  [ -f "$dir/pid" ] && kill "$(cat "$dir/pid")" 2>/dev/null || true
  rm -rf "$dir"
  mkdir -p "$dir"
  umask 077
  touch "$dir/server.auth" "$dir/Xauthority"
  command -v Xvfb >/dev/null || { echo "Xvfb is missing: run scripts/install-deps.sh" >&2; exit 1; }
  cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
  # The server takes every cookie of its file whatever display an entry names; the clients'
  # file gets the real display once the server has said which it took.
  xauth -q -f "$dir/server.auth" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
  # -displayfd: the server writes the display it took once it accepts clients. Its own output
  # goes to a file, so the test run does not wait for the server's pipes to close.
  setsid Xvfb -displayfd 3 -auth "$dir/server.auth" -nolisten tcp -noreset \
    -screen 0 1280x1024x24 3>"$dir/display.new" >"$dir/xvfb.log" 2>&1 </dev/null &
  echo $! >"$dir/pid"
  for _ in $(seq 1 300); do
    if grep -q '^[0-9][0-9]*$' "$dir/display.new" 2>/dev/null; then break; fi
    kill -0 "$(cat "$dir/pid")" 2>/dev/null || { cat "$dir/xvfb.log" >&2; exit 1; }
    sleep 0.1
  done
  display=$(tr -d '\n' <"$dir/display.new")
  [ -n "$display" ] || { echo "Xvfb did not start" >&2; cat "$dir/xvfb.log" >&2; exit 1; }
  xauth -q -f "$dir/Xauthority" add ":$display" MIT-MAGIC-COOKIE-1 "$cookie"
  echo ":$display" >"$dir/display"
  echo "Xvfb on :$display"
  case "$wm" in
  "") ;;
  openbox)
    command -v openbox >/dev/null || { echo "openbox is missing: run scripts/install-deps.sh" >&2; exit 1; }
    # Its own empty configuration folder: the packaged defaults, whatever the user has set up.
    # Ready once it runs its start-up command: a window mapped earlier may go unmanaged.
    mkdir -p "$dir/config"
    DISPLAY=":$display" XAUTHORITY="$dir/Xauthority" XDG_CONFIG_HOME="$dir/config" \
      setsid openbox --sm-disable --startup "touch $dir/wm.ready" >"$dir/wm.log" 2>&1 </dev/null &
    echo $! >"$dir/wm.pid"
    for _ in $(seq 1 300); do
      [ -f "$dir/wm.ready" ] && break
      kill -0 "$(cat "$dir/wm.pid")" 2>/dev/null || { cat "$dir/wm.log" >&2; exit 1; }
      sleep 0.1
    done
    [ -f "$dir/wm.ready" ] || { echo "openbox did not start" >&2; cat "$dir/wm.log" >&2; exit 1; }
    echo "openbox on :$display"
    ;;
  *)
    echo "unknown window manager: $wm" >&2
    exit 2
    ;;
  esac
  ;;
stop)
  if [ -f "$dir/wm.pid" ]; then
    kill "$(cat "$dir/wm.pid")" 2>/dev/null || true
    rm -f "$dir/wm.pid"
  fi
  if [ -f "$dir/pid" ]; then
    pid=$(cat "$dir/pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    rm -f "$dir/pid" "$dir/display"
  fi
  ;;
exec)
  [ -f "$dir/display" ] || { echo "no X server in $dir (the fixture xvfb_start did not run)" >&2; exit 1; }
  DISPLAY=$(cat "$dir/display")
  export DISPLAY XAUTHORITY="$dir/Xauthority" QT_QPA_PLATFORM=xcb
  unset WAYLAND_DISPLAY
  exec "$@"
  ;;
*)
  echo "usage: $0 start <dir> [openbox] | stop <dir> | exec <dir> <cmd>..." >&2
  exit 2
  ;;
esac
