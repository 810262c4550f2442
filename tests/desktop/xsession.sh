#!/usr/bin/env bash
# Runs a test program on an X display of its own: Xvfb on a free display number with the openbox
# window manager, so that window stacking, activation and modality behave as on a desktop.
# Both are stopped when the program ends, whatever its outcome: also when it crashes, when this
# script is stopped by a signal, and (through the parent-death signal) when it is killed.
# The program gets a home folder of its own, so that dialogs and the window manager neither read
# nor write the user's files. XSESSION_START_SECONDS bounds the wait for Xvfb and openbox (30).
set -u
for tool in Xvfb openbox setpriv; do
  command -v "$tool" >/dev/null || { echo "xsession: $tool is not installed (./dev.sh test installs it)" >&2; exit 1; }
done

dir=$(mktemp -d)
xvfb=
wm=
program=
stop() {
  # The program first, then the window manager, then the display they draw on.
  for pid in $program $wm $xvfb; do
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  rm -rf "$dir"
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Waits until a file is there and not empty, as long as the process that writes it runs.
wait_for() { # wait_for <file> <pid> <log> <what>
  local deadline=$((SECONDS + ${XSESSION_START_SECONDS:-30}))
  while [ ! -s "$1" ]; do
    if ! kill -0 "$2" 2>/dev/null; then
      echo "xsession: $4 did not start:" >&2
      cat "$3" >&2
      exit 1
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "xsession: $4 did not start within ${XSESSION_START_SECONDS:-30} s:" >&2
      cat "$3" >&2
      exit 1
    fi
    sleep 0.05
  done
}

# Each helper and the program die with this script, even when it is killed without a chance to stop them.
orphan_guard=(setpriv --pdeathsig KILL --)

# -displayfd: the server picks a free display number and writes it once it accepts clients.
"${orphan_guard[@]}" Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
wait_for "$dir/display" "$xvfb" "$dir/xvfb.log" Xvfb
export DISPLAY=":$(head -n1 "$dir/display")"

mkdir -m 700 "$dir/home" "$dir/run"
export HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" XDG_CACHE_HOME="$dir/home/.cache"
export XDG_RUNTIME_DIR="$dir/run"

# openbox runs its start-up command once it manages the screen.
"${orphan_guard[@]}" openbox --sm-disable --startup "sh -c 'echo up >$dir/wm-ready'" >"$dir/wm.log" 2>&1 &
wm=$!
wait_for "$dir/wm-ready" "$wm" "$dir/wm.log" openbox

# In the background, so that a signal to this script is handled at once rather than after the
# program ends.
export QT_QPA_PLATFORM=xcb
"${orphan_guard[@]}" "$@" &
program=$!
wait "$program"
status=$?
program=
exit "$status"
