#!/bin/bash
# Proves that the lab's targets behave as the program needs, with Samba's own
# `net rpc` (and impacket, for a restart with time-out 0) as independent
# clients: the administrator creates the Cdrom key, writes Start and reads it
# back, and restart requests are recorded; the plain user is refused both.
# Leaves every target as the lab started it.
# Run inside the lab: lab/lab exec tests/lab/net_rpc_proof.sh
set -uo pipefail

if [ -z "${TOLLMERE_LAB:-}" ]; then
  echo "net_rpc_proof: run through 'lab/lab exec'" >&2
  exit 1
fi

KEY='HKLM\SYSTEM\CurrentControlSet\Services\Cdrom'
here=$(cd "$(dirname "$0")" && pwd)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok:   $*"; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Passwords reach net through authentication files, never argv.
auth_file() { # <file> <user> <password>
  (umask 077 && printf 'username = %s\npassword = %s\n' "$2" "$3" >"$1")
}
auth_file "$work/admin" "$TOLLMERE_LAB_ADMIN_USER" "$TOLLMERE_LAB_ADMIN_PASSWORD"
auth_file "$work/user" "$TOLLMERE_LAB_USER" "$TOLLMERE_LAB_USER_PASSWORD"
auth_file "$work/wrong" "$TOLLMERE_LAB_ADMIN_USER" "not-$TOLLMERE_LAB_ADMIN_PASSWORD"

# net_as <host> <auth file> ARGS...: runs `net rpc ARGS`; sets $out and $rc.
net_as() {
  local host=$1 auth=$2
  shift 2
  out=$(net rpc "$@" -S "$host" -A "$auth" 2>&1)
  rc=$?
}

# The Start value as the administrator reads it, or "missing".
start_value() { # <host>
  net_as "$1" "$work/admin" registry getvalue "$KEY" Start
  if [ $rc -eq 0 ]; then
    sed -n 's/^Value *= *//p' <<<"$out"
  else
    echo missing
  fi
}

expect_value() { # <host> <expected> <what>
  local got
  got=$(start_value "$1")
  if [ "$got" = "$2" ]; then pass "$1: $3 (Start $got)"; else fail "$1: $3: Start is '$got', expected '$2'"; fi
}

# net exits 0 after some refused calls: the refusal shows in what it prints.
expect_denied() { # <host> <what>
  if grep -q 'ACCESS_DENIED' <<<"$out"; then
    pass "$1: $2 refused"
  else
    fail "$1: $2 not refused (exit $rc): $out"
  fi
}

record_count() { # <host>
  "$TOLLMERE_LAB_SCRIPT" shutdowns "$1" | wc -l
}

check_registry() { # <host>
  local host=$1 initial
  initial=$(start_value "$host")
  if [ "$host" = "$TOLLMERE_LAB_NOKEY_HOST" ]; then
    [ "$initial" = missing ] && pass "$host: starts without the key" || fail "$host: should start without the key, Start is '$initial'"
  else
    [ "$initial" = 3 ] && pass "$host: starts with Start 3" || fail "$host: should start with Start 3, got '$initial'"
  fi

  net_as "$host" "$work/wrong" registry getvalue "$KEY" Start
  if [ $rc -ne 0 ] && grep -q 'LOGON_FAILURE' <<<"$out"; then pass "$host: wrong password refused"; else fail "$host: wrong password not refused (exit $rc): $out"; fi

  # The plain user logs on (reading works) but may not write.
  if [ "$initial" = missing ]; then
    net_as "$host" "$work/user" registry createkey "$KEY"
    expect_denied "$host" "plain user's createkey"
    expect_value "$host" missing "key still missing after the plain user's createkey"
  else
    net_as "$host" "$work/user" registry getvalue "$KEY" Start
    [ $rc -eq 0 ] && pass "$host: plain user reads Start" || fail "$host: plain user cannot read (exit $rc): $out"
  fi

  net_as "$host" "$work/admin" registry createkey "$KEY"
  [ $rc -eq 0 ] || fail "$host: administrator's createkey failed (exit $rc): $out"
  net_as "$host" "$work/admin" registry setvalue "$KEY" Start dword 4
  [ $rc -eq 0 ] || fail "$host: administrator's setvalue failed (exit $rc): $out"
  expect_value "$host" 4 "administrator wrote Start 4"

  net_as "$host" "$work/user" registry setvalue "$KEY" Start dword 3
  expect_denied "$host" "plain user's setvalue"
  expect_value "$host" 4 "value unchanged after the plain user's setvalue"

  # Back to the lab's initial state.
  if [ "$initial" = missing ]; then
    net_as "$host" "$work/admin" registry deletekey "$KEY"
    [ $rc -eq 0 ] || fail "$host: deleting the key again failed (exit $rc): $out"
    expect_value "$host" missing "key deleted again"
  else
    net_as "$host" "$work/admin" registry setvalue "$KEY" Start dword "$initial"
    expect_value "$host" "$initial" "Start restored"
  fi
}

check_restart() { # <host>
  local host=$1 before last
  before=$(record_count "$host")
  net_as "$host" "$work/admin" shutdown -r -f -t 7 -C "lab proof"
  if [ $rc -eq 0 ]; then pass "$host: administrator's restart accepted"; else fail "$host: administrator's restart failed (exit $rc): $out"; fi
  if [ "$(record_count "$host")" -eq $((before + 1)) ]; then
    last=$("$TOLLMERE_LAB_SCRIPT" shutdowns "$host" | tail -n 1)
    if [[ " $last " == *" reboot=1 force=1 timeout=7 "*" message=lab_proof "* ]]; then
      pass "$host: restart recorded: $last"
    else
      fail "$host: restart record wrong: $last"
    fi
  else
    fail "$host: restart not recorded exactly once"
  fi

  # net cannot ask for a time-out of 0 (it sends its default): impacket can.
  before=$(record_count "$host")
  out=$("$here/shutdown_request.py" "$host" 0 1 1 0x80020002 "Proof, zero!" 2>&1)
  if [ "$out" = 0 ]; then pass "$host: administrator's restart with time-out 0 accepted"; else fail "$host: restart with time-out 0 not accepted: $out"; fi
  last=$("$TOLLMERE_LAB_SCRIPT" shutdowns "$host" | tail -n 1)
  if [ "$(record_count "$host")" -eq $((before + 1)) ] &&
    [[ " $last " == *" reboot=1 force=1 timeout=0 reason=-2147352574 message=Proof__zero_ "* ]]; then
    pass "$host: time-out 0 recorded: $last"
  else
    fail "$host: time-out 0 request not recorded as sent: $last"
  fi

  before=$(record_count "$host")
  out=$("$here/shutdown_request.py" "$host" 0 1 1 0 "" --plain-user 2>&1)
  [ "$out" = 5 ] && pass "$host: plain user's winreg restart gets WERROR 5" || fail "$host: plain user's winreg restart got '$out', expected 5"
  net_as "$host" "$work/user" shutdown -r -f -t 7
  if [ $rc -ne 0 ] && grep -q 'ACCESS_DENIED' <<<"$out"; then pass "$host: plain user's restart refused"; else fail "$host: plain user's restart not refused (exit $rc): $out"; fi
  [ "$(record_count "$host")" -eq "$before" ] && pass "$host: refused restart not recorded" || fail "$host: refused restart was recorded"
}

for host in $TOLLMERE_LAB_TARGETS; do
  check_registry "$host"
  check_restart "$host"
done

if [ $failures -ne 0 ]; then
  echo "net_rpc_proof: $failures check(s) failed"
  exit 1
fi
echo "net_rpc_proof: all checks passed"
