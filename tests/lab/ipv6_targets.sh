#!/bin/bash
# Proves the lab's IPv6 side with Samba's `net rpc`: HOST1 answers through its
# unique-local literal, its IPv6-only name (either case) and its link-local
# address with the client's zone, and the IPv6-only name resolves to IPv6
# alone. Each way both writes what the IPv4 name reads and reads what it
# writes, so it is HOST1 itself that answers. Leaves Start at 3.
# Run inside the lab: lab/lab exec tests/lab/ipv6_targets.sh
set -uo pipefail

if [ -z "${TOLLMERE_LAB:-}" ]; then
  echo "ipv6_targets: run through 'lab/lab exec'" >&2
  exit 1
fi

KEY='HKLM\SYSTEM\CurrentControlSet\Services\Cdrom'
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok:   $*"; }

read -r literal name <<<"$TOLLMERE_LAB_V6_TARGETS"
v4name=${name%-V6}
if [ -z "$literal" ] || [ -z "$name" ] || [ "$v4name" = "$name" ]; then
  echo "ipv6_targets: TOLLMERE_LAB_V6_TARGETS should be 'LITERAL NAME-V6', got '$TOLLMERE_LAB_V6_TARGETS'" >&2
  exit 1
fi

work=$(mktemp -d)
# The password reaches net through an authentication file, never argv.
(umask 077 && printf 'username = %s\npassword = %s\n' "$TOLLMERE_LAB_ADMIN_USER" "$TOLLMERE_LAB_ADMIN_PASSWORD" >"$work/admin")

# net_admin <server> ARGS...: `net rpc ARGS -S server` as the administrator; sets $out and $rc.
net_admin() {
  local server=$1
  shift
  out=$(net rpc "$@" -S "$server" -A "$work/admin" 2>&1)
  rc=$?
}

start_value() { # <server>: Start as read there, or "error: ..."
  net_admin "$1" registry getvalue "$KEY" Start
  if [ $rc -eq 0 ]; then sed -n 's/^Value *= *//p' <<<"$out"; else echo "error: $(tail -n 1 <<<"$out")"; fi
}

set_start() { # <server> <value> <what>
  net_admin "$1" registry setvalue "$KEY" Start dword "$2"
  [ $rc -eq 0 ] || fail "$3: setvalue through $1 failed (exit $rc): $out"
}

expect_start() { # <server> <value> <what>
  local got
  got=$(start_value "$1")
  if [ "$got" = "$2" ]; then pass "$3 (Start $got)"; else fail "$3: Start is '$got', expected $2"; fi
}

# A failed check must not leave HOST1 changed.
trap 'net_admin "$v4name" registry setvalue "$KEY" Start dword 3; rm -rf "$work"' EXIT

# --- names: the IPv6-only name gives the literal and nothing else; the IPv4 name stays IPv4.
addresses() { getent ahosts "$1" | awk '{print $1}' | sort -u | tr '\n' ' ' | sed 's/ $//'; }
while read -r host expected; do
  got=$(addresses "$host")
  if [ "$got" = "$expected" ]; then pass "$host resolves to $expected only"; else fail "$host resolves to '$got', expected '$expected' only"; fi
done <<EOF
$name $literal
${name,,} $literal
EOF
got=$(addresses "$v4name")
if [ -n "$got" ] && [[ $got != *:* ]]; then pass "$v4name resolves to IPv4 only ($got)"; else fail "$v4name resolves to '$got', expected IPv4 only"; fi

# --- the registry through each IPv6 way to HOST1, checked against its IPv4 name.
for server in "$literal" "$name" "${name,,}" "$TOLLMERE_LAB_V6_LINK_LOCAL"; do
  expect_start "$server" 3 "$server: reads the initial value"
  set_start "$server" 4 "$server"
  expect_start "$v4name" 4 "$server: its write shows through $v4name"
  set_start "$v4name" 3 "$server"
  expect_start "$server" 3 "$server: reads what $v4name wrote"
done

if [ $failures -ne 0 ]; then
  echo "ipv6_targets: $failures check(s) failed"
  exit 1
fi
echo "ipv6_targets: all checks passed"
