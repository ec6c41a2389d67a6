#!/usr/bin/env bash
# Runs the program itself on a private X display (Xvfb) and drives it the way a
# person would, with xdotool: what the program shows is checked on the screen.
#
#   on-screen.sh PROGRAM SCREEN-CHECK ARTWORK-FOLDER OUTPUT-FOLDER SCENARIO [ARGS]
#
# Scenarios:
#   pictures-and-exit           the window shows the banner and the transparent
#                               authentication picture; Exit ends the program (0)
#   exit-during-job HOST        Exit while a job against HOST is still out on the
#                               network ends the program at once (0)
#   change HOST enable|disable USER PASSWORD-FILE
#                               one change with another account; prints the
#                               outcome's colour ("blue" or "red") on stdout
#
# Screenshots land in OUTPUT-FOLDER. Exit code 77 when Xvfb or xdotool is missing.
set -euo pipefail

program=$1 check=$2 artwork=$3 out=$4 scenario=$5
shift 5

for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "on-screen: $tool is not installed (scripts/install-deps): skipped" >&2
    exit 77
  fi
done

mkdir -p "$out"
work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A display of our own: Xvfb picks a free number and writes it to fd 5.
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "on-screen: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR=$work/xdg
# In a sanitizer build: D-Bus's own leak is not ours.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$0")/lsan-suppressions.txt"
mkdir -m 700 "$XDG_RUNTIME_DIR"

"$program" >"$out/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")

fail() {
  echo "on-screen: $*" >&2
  echo "--- program output" >&2
  cat "$out/program.log" >&2
  exit 1
}

# The window appears with its caption.
xdotool search --sync --onlyvisible --name '^Quorvane Tollmere$' >/dev/null &
search=$!
for _ in $(seq 200); do
  kill -0 "$search" 2>/dev/null || break
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended before showing its window"
  sleep 0.1
done
if kill -0 "$search" 2>/dev/null; then
  kill "$search"
  fail "no window 'Quorvane Tollmere' after 20 s"
fi

origin=$("$check" locate "$out/$scenario-start.png" "$artwork") || fail "the window's pictures are not on the screen"
read -r wx wy <<<"$origin"

# click X Y: a click at window coordinates.
click() { xdotool mousemove $((wx + $1)) $((wy + $2)) click 1; }
# Controls by their place in the window.
click_name_edit() { click $((9 + 101 + 20)) $((88 + 27 + 10)); }
click_yes() { click $((9 + 273 + 6)) $((147 + 2 + 8)); }
click_user_edit() { click $((9 + 128 + 20)) $((147 + 22 + 10)); }
click_password_edit() { click $((9 + 128 + 20)) $((147 + 46 + 10)); }
click_enable() { click $((9 + 7 + 6)) $((247 + 18 + 8)); }
click_disable() { click $((9 + 7 + 6)) $((247 + 34 + 8)); }
click_submit() { click $((9 + 211 + 35)) $((247 + 19 + 14)); }
click_exit() { click $((346 + 37)) $((364 + 12)); }

state() { "$check" state "$out/$scenario-$1.png" "$wx" "$wy"; }

# Waits until the window is idle again; prints its last state.
wait_idle() { # <seconds>
  local s
  for _ in $(seq $(($1 * 5))); do
    s=$(state after-job) || s=""
    [[ $s == idle* ]] && { echo "$s"; return 0; }
    sleep 0.2
  done
  return 1
}

# Exit must end the program promptly and cleanly.
exit_program() { # <limit in seconds>
  local started=$SECONDS rc=0 waited=0
  click_exit
  while kill -0 "$program_pid" 2>/dev/null; do
    [ $waited -ge $(($1 * 10)) ] && fail "the program still runs $1 s after Exit"
    sleep 0.1
    waited=$((waited + 1))
  done
  wait "$program_pid" || rc=$?
  [ "$rc" -eq 0 ] || fail "the program ended with code $rc after Exit"
  echo "on-screen: ended $((SECONDS - started)) s after Exit" >&2
}

case $scenario in
  pictures-and-exit)
    [ "$(state idle)" = "idle none" ] || fail "the window does not start idle with an empty status line"
    exit_program 10
    ;;
  exit-during-job)
    host=$1
    click_name_edit
    xdotool type --delay 20 "$host"
    click_submit
    for _ in $(seq 25); do
      s=$(state busy) || s=""
      [ "$s" = "busy blue" ] && break
      sleep 0.2
    done
    [ "$s" = "busy blue" ] || fail "after Submit the window is '$s', not busy with a blue status"
    exit_program 5
    ;;
  change)
    host=$1 action=$2 user=$3 password_file=$4
    click_name_edit
    xdotool type --delay 20 "$host"
    click_yes
    click_user_edit
    xdotool type --delay 20 "$user"
    click_password_edit
    xdotool type --delay 20 --file "$password_file"
    if [ "$action" = enable ]; then click_enable; else click_disable; fi
    click_submit
    s=$(wait_idle 120) || fail "the job did not end within 120 s"
    echo "${s#idle }"
    exit_program 10
    ;;
  *)
    fail "unknown scenario $scenario"
    ;;
esac
