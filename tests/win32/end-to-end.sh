#!/usr/bin/env bash
# tollmere.exe end to end under Wine, driven as a person would: on a private X display
# (Xvfb) with xdotool clicks and keys, checked by what the screen shows (ImageMagick reads
# the pixels) and by the registry value another process reads back (`wine reg query`).
#
# Usage: end-to-end.sh WINE tollmere.exe OUTPUT-FOLDER
# Runs in the prefix scripts/test-windows prepares (WINEPREFIX) and switches it from the
# null graphics driver of the headless tests to the X11 one; its server is stopped at the
# end. Screenshots of both windows stay in OUTPUT-FOLDER.
#
# What X cannot show: the controls inside a window (Wine gives only top-level windows an X
# window, and without a window manager that X window is exactly the client area) and their
# texts. Controls are reached by their place in the window; a text by its colour, a
# button's state by the colour of its caption, the progress bar by whether it is drawn.
set -uo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 WINE tollmere.exe OUTPUT-FOLDER" >&2
  exit 2
fi
wine=$1 program=$2 out=$3
: "${WINEPREFIX:?run through scripts/test-windows, which prepares the Wine prefix}"
for tool in Xvfb xdotool import convert compare; do
  command -v "$tool" >/dev/null || { echo "end-to-end: $tool is missing (scripts/install-deps)" >&2; exit 1; }
done

key='HKLM\SYSTEM\CurrentControlSet\Services\Cdrom'
mkdir -p "$out"
rm -f "$out"/*.png
work=$(mktemp -d)
xvfb_pid="" program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  # The desktop process draws on our display: the prefix's server goes before the display.
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

passed=0 failed=0
ok() { echo "ok - $1"; passed=$((passed + 1)); }
not_ok() { echo "not ok - $1"; [ $# -gt 1 ] && printf '    %s\n' "${@:2}"; failed=$((failed + 1)); }
summary() { echo "tollmere.exe on screen under Wine: $passed passed, $failed failed"; }
# A step the rest depends on failed: no point going on.
give_up() {
  not_ok "$@"
  summary
  exit 1
}

# eventually LIMIT COMMAND...: runs COMMAND until it succeeds, at most LIMIT seconds.
eventually() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.2
  done
}

# Windows programs end their lines with CR/LF.
quiet() { "$wine" "$@" 2>/dev/null | tr -d '\r'; }
start_value() { quiet reg query "$key" /v Start | awk '$1 == "Start" { print $3 }'; }
start_is() { [ "$(start_value)" = "$1" ]; }

# --- a display of our own, and the prefix's server started again to draw on it
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
display_known() { [ -s "$work/display" ]; }
eventually 10 display_known || { cat "$work/xvfb.log" >&2; give_up "Xvfb starts"; }
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY

# The desktop process picks its driver when it starts: restart the server after the switch.
quiet reg delete 'HKCU\Software\Wine\Drivers' /v Graphics /f >/dev/null
wineserver -k >/dev/null 2>&1
wineserver -w >/dev/null 2>&1
wineserver -p
quiet cmd /c exit >/dev/null
echo "end-to-end: Wine's X11 driver on display $DISPLAY"

name=$(quiet cmd /c 'echo %COMPUTERNAME%')
[ -n "$name" ] || give_up "Wine tells its computer name"
unknown=NO-SUCH-HOST-E2E
quiet reg add "$key" /v Start /t REG_DWORD /d 3 /f >/dev/null
start_is 0x3 || give_up "Start is 3 before the run"

# --- the main window
"$wine" "$program" >"$work/program.log" 2>&1 &
program_pid=$!
find_main() {
  main=$(xdotool search --onlyvisible --name '^Quorvane Tollmere$' 2>/dev/null | head -n1)
  [ -n "$main" ] || { kill -0 "$program_pid" 2>/dev/null || give_up "the program ends before showing its window"; return 1; }
}
eventually 60 find_main || give_up "a window titled 'Quorvane Tollmere' appears"
ok "a window titled 'Quorvane Tollmere' appears"
size=$(xdotool getwindowgeometry "$main" | awk '/Geometry:/ { print $2 }')
[ "$size" = 428x398 ] && ok "its client area is 428 x 398" || not_ok "its client area is 428 x 398" "it is $size"

# Places inside the main window's client area (the panels' offsets plus the controls').
panel2_x=9 panel2_y=88 panel3_x=9 panel3_y=247
name_edit=($((panel2_x + 101 + 20)) $((panel2_y + 27 + 10)))
browse_button=($((panel2_x + 315 + 12)) $((panel2_y + 26 + 11)))
enable_radio=($((panel3_x + 7 + 6)) $((panel3_y + 18 + 8)))
disable_radio=($((panel3_x + 7 + 6)) $((panel3_y + 34 + 8)))
submit_button=($((panel3_x + 211 + 35)) $((panel3_y + 19 + 14)))
exit_button=($((346 + 37)) $((364 + 12)))
# Rectangles as ImageMagick geometry: the status line, the progress bar, the middle of
# the Submit and Cancel buttons (their captions) and the computer name field.
status_area=342x26+$((panel3_x + 7))+$((panel3_y + 70))
bar_area=405x11+$((panel3_x + 6))+$((panel3_y + 96))
submit_caption=50x14+$((panel3_x + 211 + 10))+$((panel3_y + 19 + 7))
cancel_caption=50x14+$((panel3_x + 281 + 10))+$((panel3_y + 19 + 7))
name_area=211x21+$((panel2_x + 101))+$((panel2_y + 27))

click() { # WINDOW X Y
  xdotool mousemove --window "$1" "$2" "$3" click 1
}
# Replaces the computer name: keys go to the control last clicked.
type_name() {
  click "$main" "${name_edit[@]}"
  xdotool key End shift+Home
  xdotool type --delay 20 "$1"
}

shoot() { # WINDOW FILE
  import -window "$1" "$2" 2>/dev/null
}
# pixels FILE AREA COLOUR: how many pixels of exactly COLOUR (#RRGGBB) lie in AREA.
pixels() {
  convert "$1" -crop "$2" +repage -format %c histogram:info:- |
    awk -v c="$3 " 'index($0, c) { n += $1 } END { print n + 0 }'
}
# What the main window shows, from one screenshot: the status line's colour (blue, red,
# none or both), whether Submit and Cancel take clicks (a black caption, not a grey one),
# and whether the progress bar is drawn (hidden, only the panel's colour is there).
window_state() {
  shoot "$main" "$work/now.png" || return 1
  local blue red colours
  blue=$(pixels "$work/now.png" "$status_area" '#0000FF')
  red=$(pixels "$work/now.png" "$status_area" '#FF0000')
  if [ "$blue" -ge 10 ] && [ "$red" -ge 10 ]; then status=both
  elif [ "$blue" -ge 10 ]; then status=blue
  elif [ "$red" -ge 10 ]; then status=red
  else status=none; fi
  [ "$(pixels "$work/now.png" "$submit_caption" '#000000')" -gt 0 ] && submit=on || submit=off
  [ "$(pixels "$work/now.png" "$cancel_caption" '#000000')" -gt 0 ] && cancel=on || cancel=off
  colours=$(convert "$work/now.png" -crop "$bar_area" +repage -format %k info:)
  [ "$colours" = 1 ] && bar=hidden || bar=shown
  state="status $status, Submit $submit, Cancel $cancel, progress bar $bar"
}
state_is() { # WANTED
  window_state && [ "$state" = "$1" ]
}
# expect_state WHAT LIMIT WANTED [REGISTRY-VALUE]: waits for the window (and the value).
expect_state() {
  local what=$1 limit=$2 wanted=$3 value=${4:-}
  if [ -n "$value" ]; then
    eventually "$limit" start_is "$value"
    local got
    got=$(start_value)
    [ "$got" = "$value" ] && ok "$what: Start reads $value" || not_ok "$what: Start reads $value" "it reads ${got:-nothing}"
  fi
  if eventually "$limit" state_is "$wanted"; then
    ok "$what: $wanted"
  else
    not_ok "$what: $wanted" "the window shows $state"
  fi
}

window_state || give_up "a screenshot of the window can be taken"
shoot "$main" "$out/main-start.png"
expect_state "at start" 10 "status none, Submit off, Cancel off, progress bar hidden"

type_name "$name"
expect_state "after typing '$name'" 10 "status none, Submit on, Cancel off, progress bar hidden"

# --- the computer browser: "..." opens it, Cancel closes it and leaves the name alone
find_dialog() {
  dialog=$(xdotool search --onlyvisible --class '^tollmere\.exe$' 2>/dev/null | grep -vx "$main" | head -n1)
  [ -n "$dialog" ]
}
dialog_gone() { ! find_dialog; }
name_field() { # FILE: the computer name field as the screen shows it now
  shoot "$main" "$work/now.png" && convert "$work/now.png" -crop "$name_area" +repage "$1"
}
# Tab moves the focus to "...", so no blinking caret is in the field; the picture
# is taken once two of them, further apart than a blink, agree.
field_steady() {
  name_field "$work/name-before.png" && sleep 0.6 && name_field "$work/name-again.png" &&
    [ "$(compare -metric AE "$work/name-before.png" "$work/name-again.png" null: 2>&1)" = 0 ]
}
field_as_before() {
  name_field "$work/name-after.png" &&
    differing=$(compare -metric AE "$work/name-before.png" "$work/name-after.png" null: 2>&1) &&
    [ "$differing" = 0 ]
}
xdotool key Tab
eventually 10 field_steady || not_ok "the computer name field holds still for a picture"
click "$main" "${browse_button[@]}"
if eventually 20 find_dialog; then
  ok "'...' opens a second window"
  # Wine leaves a tool window unmanaged and draws its frame itself, so the X window is
  # the client area plus a border on each side and a small caption on top.
  read -r width height < <(xdotool getwindowgeometry "$dialog" | awk -F'[ x]+' '/Geometry:/ { print $3, $4 }')
  border=$(((width - 291) / 2))
  caption=$((height - 322 - 2 * border))
  if [ $((width - 291)) -eq $((2 * border)) ] && [ "$border" -ge 0 ] && [ "$border" -le 4 ] &&
     [ "$caption" -ge 0 ] && [ "$caption" -le 24 ]; then
    ok "its client area is 291 x 322 (in Wine's frame of ${border} px and a caption of ${caption} px)"
  else
    not_ok "its client area is 291 x 322" "its X window is ${width}x${height}"
  fi
  client_x=$border client_y=$((border + caption))
  # Its tree fills in from a browse thread: give it a moment for a picture worth keeping.
  sleep 1
  shoot "$dialog" "$out/browser.png"
  click "$dialog" $((client_x + 207 + 39)) $((client_y + 291 + 13))
  # A dialog left open keeps the main window from taking any click.
  eventually 20 dialog_gone || give_up "Cancel closes it"
  ok "Cancel closes it"
  # The main window repaints where the dialog was.
  eventually 10 field_as_before && ok "Cancel leaves the computer name as it was" ||
    not_ok "Cancel leaves the computer name as it was" "$differing pixels of the field changed"
else
  not_ok "'...' opens a second window"
fi

# --- disable on Wine's own computer name
click "$main" "${disable_radio[@]}"
click "$main" "${submit_button[@]}"
expect_state "Disable, Submit" 60 "status blue, Submit on, Cancel off, progress bar hidden" 0x4
shoot "$main" "$out/main-disabled.png"

# --- a computer that does not answer: an error in red, the value untouched
type_name "$unknown"
click "$main" "${submit_button[@]}"
expect_state "Submit to $unknown" 60 "status red, Submit on, Cancel off, progress bar hidden"
[ "$(start_value)" = 0x4 ] && ok "Submit to $unknown: Start still reads 0x4" ||
  not_ok "Submit to $unknown: Start still reads 0x4" "it reads $(start_value)"
shoot "$main" "$out/main-error.png"

# --- enable again
type_name "$name"
click "$main" "${enable_radio[@]}"
click "$main" "${submit_button[@]}"
expect_state "Enable, Submit" 60 "status blue, Submit on, Cancel off, progress bar hidden" 0x3
shoot "$main" "$out/main-enabled.png"

# --- Exit ends the program
click "$main" "${exit_button[@]}"
program_ended() { ! kill -0 "$program_pid" 2>/dev/null; }
if eventually 30 program_ended; then
  wait "$program_pid"
  code=$?
  program_pid=""
  [ "$code" = 0 ] && ok "Exit ends the program with code 0" || not_ok "Exit ends the program with code 0" "code $code"
else
  not_ok "Exit ends the program" "it still runs 30 s later"
fi

echo "end-to-end: screenshots in $out"
summary
[ "$failed" -eq 0 ]
