#!/usr/bin/env bash
# Runs a test program on an X display of its own: Xvfb on a free display number with the openbox
# window manager, so that window stacking, activation and modality behave as on a desktop.
# Both are stopped when the program ends, whatever its outcome.
set -u
for tool in Xvfb openbox; do
  command -v "$tool" >/dev/null || { echo "xsession: $tool is not installed (./dev.sh test installs it)" >&2; exit 1; }
done

dir=$(mktemp -d)
xvfb=
wm=
stop() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$dir"
}
trap stop EXIT
trap 'exit 130' INT TERM

# Waits until a file is there and not empty, as long as the process that writes it runs.
wait_for() { # wait_for <file> <pid> <log> <what>
  for _ in $(seq 200); do
    [ -s "$1" ] && return 0
    kill -0 "$2" 2>/dev/null || { cat "$3" >&2; break; }
    sleep 0.05
  done
  echo "xsession: $4 did not start" >&2
  exit 1
}

# -displayfd: the server picks a free display number and writes it once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
wait_for "$dir/display" "$xvfb" "$dir/xvfb.log" Xvfb
export DISPLAY=":$(head -n1 "$dir/display")"

# openbox runs its start-up command once it manages the screen.
openbox --sm-disable --startup "sh -c 'echo up >$dir/wm-ready'" >"$dir/wm.log" 2>&1 &
wm=$!
wait_for "$dir/wm-ready" "$wm" "$dir/wm.log" openbox

mkdir -m 700 "$dir/run"
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$dir/run"
"$@"
