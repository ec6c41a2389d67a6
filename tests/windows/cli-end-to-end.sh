#!/usr/bin/env bash
# tollmere-cli.exe end to end under Wine. Each case puts the CD-ROM driver's "Start" value
# of this Wine machine into a known state, runs the program, and checks its status line,
# its exit code, the value afterwards (read by `wine reg query`, another process) and the
# restart request it made, if any.
#
# Usage: cli-end-to-end.sh WINE tollmere-cli.exe win32-probe.exe
# Runs in the prefix scripts/test-windows prepares.
#
# Where Wine differs from Windows:
# - its RegConnectRegistryA reaches only its own computer name (case-insensitive) and
#   answers 53 at once for any other name, leaving the thread's last error at 0;
# - its InitiateSystemShutdownExA is a stub that accepts any computer and restarts
#   nothing; it logs its arguments as a "fixme", which is how a case sees the request;
# - its LogonUserA accepts any account and hands out a fake token, which
#   ImpersonateLoggedOnUser then refuses, so the program falls back on an IPC$
#   connection that fails (no network) without being reported;
# - its message texts are its own: expected texts are asked of the API (win32-probe).
set -uo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 WINE tollmere-cli.exe win32-probe.exe" >&2
  exit 2
fi
wine=$1 cli=$2 probe=$3
: "${WINEPREFIX:?run through scripts/test-windows, which prepares the Wine prefix}"

key='HKLM\SYSTEM\CurrentControlSet\Services\Cdrom'
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Windows programs end their lines with CR/LF.
quiet() { WINEDEBUG=-all "$wine" "$@" 2>/dev/null | tr -d '\r'; }

name=$(quiet "$probe" computer-name)
if [ -z "$name" ]; then
  echo "cannot read the Wine machine's computer name" >&2
  exit 1
fi
lower=${name,,}

# The Start value as `reg query` shows it (0x3), or "none" when the key or value is missing.
start_value() {
  local value
  value=$(quiet reg query "$key" /v Start | awk '$1 == "Start" && $2 == "REG_DWORD" { print $3 }')
  echo "${value:-none}"
}

# Puts a Start value in place, or removes the key for "none".
prepare() {
  if [ "$1" = none ]; then
    quiet reg delete "$key" /f >/dev/null
  else
    quiet reg add "$key" /v Start /t REG_DWORD /d "$1" /f >/dev/null
  fi
  [ "$(start_value)" = "$( [ "$1" = none ] && echo none || printf '0x%x' "$1")" ]
}

# The status line for a registry connection to PATH that fails: the system's text for the
# code the connection failed with.
connection_error() {
  local result last_error text
  read -r result last_error < <(quiet "$probe" connect "$1")
  if [ -z "$result" ] || [ "$result" = 0 ]; then
    echo "(the connection to $1 unexpectedly succeeded)"
    return
  fi
  text=$(quiet "$probe" text "$result")
  text=${text#"${text%%[![:space:]]*}"}
  echo "Error: (${text%"${text##*[![:space:]]}"})"
}

passed=0
failed=0

# check TITLE BEFORE EXIT LINE AFTER RESTART -- ARGS...
#   BEFORE   Start value put in place first, or "none" to remove the key
#   EXIT     expected exit code
#   LINE     expected status line
#   AFTER    expected Start value afterwards as `reg query` shows it, or "none"
#   RESTART  computer the restart request must name, or "none" when none may be made
# The password, for cases with --user, is the first line of standard input.
check() {
  local title=$1 before=$2 want_exit=$3 want_line=$4 want_after=$5 want_restart=$6
  shift 7
  local problems=()
  if ! prepare "$before"; then
    echo "not ok - $title: cannot set Start to $before beforehand"
    failed=$((failed + 1))
    return
  fi

  WINEDEBUG=-all,fixme+advapi "$wine" "$cli" "$@" <<<"qt-secret" >"$work/out" 2>"$work/err"
  local got_exit=$?
  local got_line got_after
  got_line=$(tr -d '\r' <"$work/out")
  got_after=$(start_value)

  [ "$got_exit" = "$want_exit" ] || problems+=("exit code $got_exit, expected $want_exit")
  [ "$got_line" = "$want_line" ] || problems+=("printed '$got_line', expected '$want_line'")
  [ "$got_after" = "$want_after" ] || problems+=("Start is $got_after afterwards, expected $want_after")
  local requests
  requests=$(grep -c 'InitiateSystemShutdownExA' "$work/err")
  if [ "$want_restart" = none ]; then
    [ "$requests" = 0 ] || problems+=("a restart was requested: $(grep InitiateSystemShutdownExA "$work/err")")
  else
    # Machine as given, empty message, time-out 0, forced, restart, reason 0.
    local want="InitiateSystemShutdownExA \"$want_restart\" \"\" 0 1 1 0"
    [ "$requests" = 1 ] && grep -qF "$want" "$work/err" ||
      problems+=("expected one restart request '$want', Wine logged: $(grep InitiateSystemShutdownExA "$work/err" || echo nothing)")
  fi

  if [ ${#problems[@]} -eq 0 ]; then
    echo "ok - $title"
    passed=$((passed + 1))
  else
    echo "not ok - $title"
    printf '    %s\n' "${problems[@]}"
    sed 's/^/    stderr: /' "$work/err" | tr -d '\r' | head -20
    failed=$((failed + 1))
  fi
}

unknown=NO-SUCH-HOST-QT

check "disables on the machine's own name" 3 0 "CDROM drives disabled on $name" 0x4 none -- \
  disable "$name"
check "enables, naming the computer as typed" 4 0 "CDROM drives enabled on $lower" 0x3 none -- \
  enable "$lower"
check "creates the missing key" none 0 "CDROM drives enabled on $name" 0x3 none -- \
  enable "$name"
check "requests a forced restart after the change" 3 0 "CDROM drives disabled on $name" 0x4 "$name" -- \
  disable "$name" --reboot
check "reaches the machine with another account given" 3 0 "CDROM drives disabled on $name" 0x4 none -- \
  disable "$name" --user qtuser --domain QTDOMAIN
check "reports an unknown host and requests no restart" 4 1 "$(connection_error "\\\\$unknown")" 0x4 none -- \
  enable "$unknown" --reboot
check "creates nothing on an unknown host" none 1 "$(connection_error "\\\\$unknown")" none none -- \
  disable "$unknown"
check "keeps leading blanks in the name" 4 1 "$(connection_error "\\\\  $name")" 0x4 none -- \
  enable "  $name"
check "keeps trailing blanks in the name" 4 1 "$(connection_error "\\\\$name ")" 0x4 none -- \
  enable "$name "
check "puts \\\\ before a name that has it already" 4 1 "$(connection_error "\\\\\\\\$name")" 0x4 none -- \
  enable "\\\\$name"

echo "tollmere-cli under Wine: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
