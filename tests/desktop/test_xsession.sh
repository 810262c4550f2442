#!/usr/bin/env bash
# xsession.sh passes the program's outcome on and leaves nothing running behind it: not when the
# program crashes, nor when the script is stopped or killed; and when Xvfb or openbox cannot
# start, it says so and ends instead of waiting.
set -u
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

# The program run in the session: lists the processes the session started (itself among them),
# notes its display, then does what its case says.
cat >"$work/program" <<'PROGRAM'
#!/usr/bin/env bash
ps -o pid= --ppid "$PPID" >"$1.pids"
echo "${DISPLAY:-}" >"$1.display"
case "$2" in
  exit) exit 3 ;;
  crash) kill -SEGV $$ ;;
  wait) echo up >"$1.up"; sleep 60 ;;
  kill-session) kill -KILL "$PPID"; sleep 60 ;;
esac
PROGRAM
chmod +x "$work/program"

# Stand-ins that cannot start: one that fails at once, one that never answers (it leaves its
# process id, which stays through the exec).
mkdir "$work/fails" "$work/hangs" "$work/nowm"
printf '#!/bin/sh\necho "Fatal server error: no screens" >&2\nexit 1\n' >"$work/fails/Xvfb"
printf '#!/bin/sh\necho $$ >"%s/hangs.pid"\nexec sleep 600\n' "$work" >"$work/hangs/Xvfb"
printf '#!/bin/sh\necho "openbox: cannot open display" >&2\nexit 1\n' >"$work/nowm/openbox"
chmod +x "$work"/fails/Xvfb "$work"/hangs/Xvfb "$work"/nowm/openbox

check() { # check <condition> <what it shows>
  if eval "$1"; then
    passed=$((passed + 1))
  else
    echo "FAIL: $name: $2 (status $status after $seconds s; said: $said)" >&2
    failed=$((failed + 1))
  fi
}

# Runs a session in the background over the program with the case's action; the caller waits.
start() { # start <name> <action> [VAR=value...]
  name=$1
  local action=$2
  shift 2
  began=$SECONDS
  env "$@" bash "$here/xsession.sh" "$work/program" "$work/$name" "$action" >"$work/$name.out" 2>&1 &
  session=$!
}
finish() {
  { wait "$session"; } 2>/dev/null
  status=$?
  seconds=$((SECONDS - began))
  said=$(cat "$work/$name.out")
}
run() { start "$@"; finish; }

# True while the process runs (a zombie waiting to be reaped has ended).
alive() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null) && [[ $state != Z* ]]
}
# Every process listed in the file has ended, within a few seconds.
ended() {
  local pid left
  [ -s "$1" ] || return 1
  for _ in $(seq 100); do
    left=
    for pid in $(cat "$1"); do alive "$pid" && left+=" $pid"; done
    [ -z "$left" ] && return 0
    sleep 0.05
  done
  ps -o pid,args -p "${left# }" >&2
  return 1
}

run passes-status exit
check '[ "$status" -eq 3 ]' "the program's status is the session's"
check '[ -n "$(cat "$work/passes-status.display")" ]' "the program runs on the session's display"
check 'ended "$work/passes-status.pids"' "Xvfb and openbox end with the program"

run program-crashes crash
check '[ "$status" -eq 139 ]' "a crash fails the session"
check 'ended "$work/program-crashes.pids"' "Xvfb and openbox end after a crash"

start session-stopped wait
for _ in $(seq 600); do [ -s "$work/session-stopped.up" ] && break; sleep 0.05; done
began=$SECONDS
kill -TERM "$session"
finish
check '[ "$status" -eq 143 ]' "a session stopped by a signal fails"
check '[ "$seconds" -le 5 ]' "a session stops at once, without waiting for the program"
check 'ended "$work/session-stopped.pids"' "the program, Xvfb and openbox end with a stopped session"

run session-killed kill-session
check '[ "$status" -eq 137 ]' "the session was killed"
check 'ended "$work/session-killed.pids"' "the program, Xvfb and openbox end with a killed session"

run no-display exit PATH="$work/fails:$PATH"
check '[ "$status" -eq 1 ]' "a display that does not start fails the session"
check '[[ $said == *"Xvfb did not start"*"no screens"* ]]' "the failure names Xvfb and shows its log"
check '[ ! -e "$work/no-display.pids" ]' "the program does not run"

run silent-display exit PATH="$work/hangs:$PATH" XSESSION_START_SECONDS=2
check '[ "$status" -eq 1 ]' "a display that never answers fails the session"
check '[ "$seconds" -le 6 ]' "the session gives up after the start time"
check '[[ $said == *"Xvfb did not start within 2 s"* ]]' "the failure says what did not start"
check 'ended "$work/hangs.pid"' "the display that never answered is stopped"

run no-window-manager exit PATH="$work/nowm:$PATH"
check '[ "$status" -eq 1 ]' "a window manager that does not start fails the session"
check '[[ $said == *"openbox did not start"*"cannot open display"* ]]' "the failure names openbox and shows its log"
check '[ ! -e "$work/no-window-manager.pids" ]' "the program does not run"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
