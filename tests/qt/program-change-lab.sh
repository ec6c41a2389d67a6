#!/usr/bin/env bash
# The program itself, on a private X display inside the lab, disables the
# CD-ROM drives of HOST1 as the lab's administrator: its status line turns blue
# and Samba's `net rpc registry` reads Start = 4 back. HOST1 is left at 3.
# Run through `lab/lab exec`.
#
#   program-change-lab.sh PROGRAM SCREEN-CHECK ARTWORK-FOLDER OUTPUT-FOLDER
set -euo pipefail
here=$(dirname "$0")

if [ -z "${TOLLMERE_LAB:-}" ]; then
  echo "program-change-lab: run through 'lab/lab exec'" >&2
  exit 1
fi

host=HOST1
key='HKLM\SYSTEM\CurrentControlSet\Services\Cdrom'
work=$(mktemp -d)
# Passwords go through private files, never argv.
(umask 077 && printf '%s' "$TOLLMERE_LAB_ADMIN_PASSWORD" >"$work/password" &&
  printf 'username = %s\npassword = %s\n' "$TOLLMERE_LAB_ADMIN_USER" "$TOLLMERE_LAB_ADMIN_PASSWORD" >"$work/auth")
restore() {
  net rpc registry setvalue "$key" Start dword 3 -S "$host" -A "$work/auth" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap restore EXIT

start_value() {
  net rpc registry getvalue "$key" Start -S "$host" -A "$work/auth" 2>/dev/null | sed -n 's/^Value *= *//p'
}

net rpc registry setvalue "$key" Start dword 3 -S "$host" -A "$work/auth" >/dev/null
[ "$(start_value)" = 3 ] || { echo "FAIL: $host does not start at 3"; exit 1; }

colour=$(bash "$here/on-screen.sh" "$@" change "$host" disable "$TOLLMERE_LAB_ADMIN_USER" "$work/password")
rc=0
[ "$colour" = blue ] || { echo "FAIL: the status line is '$colour', not blue"; rc=1; }
value=$(start_value)
[ "$value" = 4 ] || { echo "FAIL: $host reads Start '$value' after the change, not 4"; rc=1; }
[ $rc -eq 0 ] && echo "ok: the program disabled $host (blue status, Start 4 read back)"
exit $rc
