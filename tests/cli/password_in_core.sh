#!/bin/bash
# Runs tollmere-cli under gdb, holds it at its final exit_group and takes a core with
# gcore (as root, ptrace still reaches a process that made itself non-dumpable), then
# counts the password in that core, in 8-bit and UTF-16 form and as its NT hash:
# there must be none.
# Also checks that the command made itself non-dumpable and turned core files off.
# Run inside the lab: lab/lab exec tests/cli/password_in_core.sh build/.../tollmere-cli
set -uo pipefail

if [ -z "${TOLLMERE_LAB:-}" ]; then
  echo "password_in_core: run through 'lab/lab exec'" >&2
  exit 1
fi
cli=$1
command -v gdb >/dev/null || { echo "password_in_core: gdb is missing (scripts/install-deps)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

count() { # <core> <password>: occurrences 8-bit, in UTF-16LE and as its NT hash
  python3 - "$1" "$2" <<'PY'
import struct, sys

def md4(data):  # OpenSSL 3 no longer offers MD4 to hashlib
    rotl = lambda x, n: ((x << n) | (x >> (32 - n))) & 0xffffffff
    msg = data + b'\x80' + b'\0' * ((55 - len(data)) % 64) + struct.pack('<Q', len(data) * 8)
    h = [0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476]
    for off in range(0, len(msg), 64):
        x = struct.unpack('<16I', msg[off:off + 64])
        a, b, c, d = h
        for i in range(16):
            k, s = i, (3, 7, 11, 19)[i % 4]
            a, b, c, d = d, rotl((a + ((b & c) | (~b & d)) + x[k]) & 0xffffffff, s), b, c
        for i in range(16):
            k, s = (i % 4) * 4 + i // 4, (3, 5, 9, 13)[i % 4]
            a, b, c, d = d, rotl((a + ((b & c) | (b & d) | (c & d)) + x[k] + 0x5a827999) & 0xffffffff, s), b, c
        for i in range(16):
            k, s = (0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15)[i], (3, 9, 11, 15)[i % 4]
            a, b, c, d = d, rotl((a + (b ^ c ^ d) + x[k] + 0x6ed9eba1) & 0xffffffff, s), b, c
        h = [(v + w) & 0xffffffff for v, w in zip(h, (a, b, c, d))]
    return struct.pack('<4I', *h)

assert md4(b'abc').hex() == 'a448017aaf21d8525fc10ae87aa6729d'
data = open(sys.argv[1], 'rb').read()
text = sys.argv[2].encode('utf-16-le')
print(data.count(sys.argv[2].encode()) + data.count(text) + data.count(md4(text)))
PY
}

check() { # <name> <password> <args...>
  local name=$1 password=$2
  shift 2
  (umask 077 && printf '%s\n' "$password" >"$work/input")
  # Nothing else in the process may hold the password: the lab's variables go.
  env -u TOLLMERE_LAB_ADMIN_PASSWORD -u TOLLMERE_LAB_USER_PASSWORD \
    -u TOLLMERE_LAB_EXPIRED_PASSWORD -u TOLLMERE_LAB_MUSTCHANGE_PASSWORD \
    gdb -q -batch -nx \
    -ex 'set pagination off' -ex 'set confirm off' \
    -ex 'catch syscall exit_group' \
    -ex "run $(printf '%q ' "$@")< $work/input > $work/out" \
    -ex 'printf "dumpable=%d\n", (int) prctl(3, 0, 0, 0, 0)' \
    -ex 'python import gdb; print([l for l in open("/proc/%d/limits" % gdb.selected_inferior().pid) if l.startswith("Max core")][0].split()[4:6])' \
    -ex "gcore $work/core" -ex kill \
    --args "$cli" "$@" >"$work/gdb" 2>&1
  if ! grep -q "^CDROM drives\|^Error: (" "$work/out"; then
    echo "FAIL: $name: the command did not run its job"; cat "$work/gdb"; failures=$((failures + 1)); return
  fi
  if [ ! -s "$work/core" ]; then
    echo "FAIL: $name: no core taken"; cat "$work/gdb"; failures=$((failures + 1)); return
  fi
  local found
  found=$(count "$work/core" "$password")
  if [ "$found" != 0 ]; then
    echo "FAIL: $name: the password is $found times in the core at exit ($(cat "$work/out"))"
    failures=$((failures + 1))
  else
    echo "ok:   $name: no copy of the password in the core at exit ($(cat "$work/out"))"
  fi
  if ! grep -q '^dumpable=0' "$work/gdb" || ! grep -q "\['0', '0'\]" "$work/gdb"; then
    echo "FAIL: $name: the command stays dumpable or allows core files"
    grep -E "dumpable|\[" "$work/gdb"
    failures=$((failures + 1))
  fi
  [ -n "${KEEP_GDB_LOG:-}" ] && cat "$work/gdb"
  rm -f "$work/core"
}

# Passwords nobody has, refused by the target after the whole road (logon, client, Samba's
# NTLM); their lengths vary where register-sized copies of them might land.
for length in 8 16 17 32; do
  password=$(printf 'Qv%s%s' "$$" "$RANDOM$RANDOM$RANDOM$RANDOM$RANDOM$RANDOM" | head -c "$length")
  check "wrong-password-$length" "$password" disable HOST1 --user "$TOLLMERE_LAB_ADMIN_USER"
done
# The right one: the change is made and the session is closed.
check right-password "$TOLLMERE_LAB_ADMIN_PASSWORD" disable HOST1 --user "$TOLLMERE_LAB_ADMIN_USER"
check right-password-enable "$TOLLMERE_LAB_ADMIN_PASSWORD" enable HOST1 --user "$TOLLMERE_LAB_ADMIN_USER"

exit $((failures > 0))
