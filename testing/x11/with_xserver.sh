#!/usr/bin/env bash
# Runs a command on a private X server (Xvfb) with a window manager (openbox),
# inside a D-Bus session of its own so that accessibility (AT-SPI) works, and
# stops all of them afterwards. The command's exit status is the script's.
#   KEX_X_SCREEN  screen geometry and depth (default 1280x1024x24)
#   KEX_X_NO_WM   set to run without a window manager
set -u
# Listing test cases needs no display.
case " $* " in *" --gtest_list_tests "*) exec "$@" ;; esac
if [ -z "${KEX_X_INNER:-}" ]; then
  # A runtime directory of its own: the accessibility bus keeps its socket
  # there, and sessions running side by side must not share it.
  XDG_RUNTIME_DIR=$(mktemp -d)
  KEX_X_RUNTIME=$XDG_RUNTIME_DIR
  export XDG_RUNTIME_DIR KEX_X_RUNTIME
  KEX_X_INNER=1 exec dbus-run-session -- "$0" "$@"
fi
tmp=$(mktemp -d)
xs="" wm=""
cleanup() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  [ -n "$xs" ] && kill "$xs" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$tmp"
  [ -n "${KEX_X_RUNTIME:-}" ] && rm -rf "$KEX_X_RUNTIME"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 "${KEX_X_SCREEN:-1280x1024x24}" -nolisten tcp -noreset \
  3>"$tmp/display" 2>"$tmp/xvfb.log" &
xs=$!
# Polled until ready; the bound only ends a wait for a server that died or
# never came, and is generous since a loaded machine starts it slowly.
for _ in $(seq 1200); do [ -s "$tmp/display" ] && break; sleep 0.05; done
if [ ! -s "$tmp/display" ]; then
  echo "with_xserver: Xvfb did not start" >&2
  cat "$tmp/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n 1 "$tmp/display")"
unset WAYLAND_DISPLAY
export NO_AT_BRIDGE=0 GTK_A11Y=atspi
# The X and toolkit libraries keep caches for the life of the process.
here=$(cd "$(dirname "$0")" && pwd)
export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
if [ -z "${KEX_X_NO_WM:-}" ]; then
  # Openbox runs its start-up command once it has taken over the screen and
  # handles requests: announced on the root window, it may still be setting
  # up, and a window mapped then could be left unmapped.
  openbox --sm-disable --startup "touch $tmp/wm.ready" >"$tmp/wm.log" 2>&1 &
  wm=$!
  # A test started before it would see windows unframed and unplaced. The
  # bound only ends a wait for one that never comes.
  ready=""
  for _ in $(seq 3000); do
    [ -e "$tmp/wm.ready" ] && ready=1 && break
    kill -0 "$wm" 2>/dev/null || break
    sleep 0.05
  done
  if [ -z "$ready" ]; then
    echo "with_xserver: the window manager did not start" >&2
    cat "$tmp/wm.log" >&2
    exit 1
  fi
fi
"$@"
status=$?
# A test that failed says whether the window manager was still there, and
# what it said.
if [ "$status" -ne 0 ] && [ -n "$wm" ]; then
  kill -0 "$wm" 2>/dev/null || echo "with_xserver: the window manager had ended" >&2
  [ -s "$tmp/wm.log" ] && { echo "with_xserver: the window manager said:" >&2; cat "$tmp/wm.log" >&2; }
fi
exit "$status"
