#!/bin/bash
# Proves `lab stall`: the slow host's next connections get the replies to their
# first N requests and lose the rest while their requests still reach the
# server, the connection after them is relayed normally, messages are counted
# whole, and bad arguments change nothing. Leaves the relay's stall and delay as found.
# Run inside the lab: lab/lab exec tests/lab/stall_relay.sh
set -uo pipefail

if [ -z "${TOLLMERE_LAB:-}" ]; then
  echo "stall_relay: run through 'lab/lab exec'" >&2
  exit 1
fi

lab=$TOLLMERE_LAB_SCRIPT
relay_log=$TOLLMERE_LAB_RUN/slow/relay.log
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok:   $*"; }

work=$(mktemp -d)
old_delay=$("$lab" slow) || { echo "stall_relay: cannot read the slow host's delay" >&2; exit 1; }
restore() {
  "$lab" stall off
  # shellcheck disable=SC2086 # "MS" or "MS BACK"
  "$lab" slow $old_delay
  [ -z "${fake_pid:-}" ] || kill "$fake_pid" 2>/dev/null
  rm -rf "$work"
}
trap restore EXIT
"$lab" stall off
"$lab" slow 0

# Prints how far one connection through the slow host gets with impacket:
# "ok", or the step whose reply never came ("negotiate", "login", "tree",
# "pipe"), or "error <what>" for anything but a time-out. SMB 3.0 is asked for
# at once, so the negotiate is one message.
cat >"$work/probe.py" <<'EOF'
import os, sys
from impacket.nmb import NetBIOSTimeout
from impacket.smbconnection import SMBConnection, SMB2_DIALECT_30

step = "negotiate"
try:
    c = SMBConnection("SLOWHOST", "10.77.0.21", timeout=3, preferredDialect=SMB2_DIALECT_30)
    step = "login"
    c.login(os.environ["TOLLMERE_LAB_ADMIN_USER"], os.environ["TOLLMERE_LAB_ADMIN_PASSWORD"])
    step = "tree"
    tid = c.connectTree("IPC$")
    step = "pipe"
    c.closeFile(tid, c.openFile(tid, "\\winreg"))
    print("ok")
except NetBIOSTimeout:
    print(step)
except Exception as e:
    print(f"error at {step}: {e!r}")
EOF

probe() { timeout 30 /usr/bin/python3 "$work/probe.py" 2>&1 | tail -n 1; }

# Also starts HOST1's samba-dcerpcd (it exits when idle): while it starts, the
# create of the pipe gets an extra interim reply.
result=$(probe)
[ "$result" = ok ] || fail "unstalled connection before the cases: $result"

# Replies through the slow host, SMB 3.0 asked for at once: 1 negotiate, 2-3
# session setup, 4 tree connect (encrypted from here on), 5 create.
# arguments of `lab stall` | what each connection after it reaches
cases=(
  "1|login:ok"
  "1 2|login:login:ok"
  "0|negotiate:ok"
  "3|tree:ok"
  "4|pipe:ok"
)
for case in "${cases[@]}"; do
  args=${case%%|*}
  expected=${case#*|}
  # shellcheck disable=SC2086 # the arguments as typed
  if ! "$lab" stall $args; then fail "stall $args refused"; continue; fi
  # A stalled step waits out the probe's 3 s time-out, nothing longer.
  got=() begin=$SECONDS
  IFS=: read -ra want <<<"$expected"
  for _ in "${want[@]}"; do got+=("$(probe)"); done
  elapsed=$((SECONDS - begin))
  got_joined=$(IFS=:; echo "${got[*]}")
  if [ "$got_joined" = "$expected" ] && [ $elapsed -lt $((${#want[@]} * 3 + 20)) ]; then
    pass "stall $args: connections reach $got_joined"
  else
    fail "stall $args: connections reach '$got_joined' in ${elapsed}s, expected '$expected'"
  fi
  state=$("$lab" stall)
  [ "$state" = "stall off" ] || fail "stall $args: still armed after its connections: '$state'"
done

# The relay logs what each stalled connection forwarded and dropped; its last
# case above forwarded the 4 replies to its first 4 requests and dropped the
# create's (and an interim one, should samba-dcerpcd have exited meanwhile).
sleep 1
last=$(grep 'stalled connection ended' "$relay_log" | tail -n 1)
if [[ $last =~ ": "[0-9]+" requests, 4 replies forwarded, "[12]" dropped"$ ]]; then pass "relay log: $last"; else fail "relay log: '$last'"; fi

# Armed, the state counts down per connection.
"$lab" stall 1 2
state=$("$lab" stall)
[ "$state" = "stall after 1 requests, next 2 connections" ] || fail "state after 'stall 1 2': '$state'"
probe >/dev/null
state=$("$lab" stall)
if [ "$state" = "stall after 1 requests, next 1 connections" ]; then pass "one connection used, one left"; else fail "state after one connection: '$state'"; fi

# Bad arguments: refused, the state kept.
bad=("-1" "x" "1 0" "1 x" "1000" "1 100" "1 2 x" "1 2 100" "1 2 3 4" "off 1" "1.5" "")
for args in "${bad[@]}"; do
  # shellcheck disable=SC2086 # the arguments as typed ("" is one empty argument)
  if [ -z "$args" ]; then out=$("$lab" stall "" 2>&1); else out=$("$lab" stall $args 2>&1); fi
  rc=$?
  now=$("$lab" stall)
  if [ $rc -ne 0 ] && [ "$now" = "$state" ] && [ -n "$out" ]; then
    pass "'stall $args' refused: $out"
  else
    fail "'stall $args': exit $rc, state '$now' (was '$state'): $out"
  fi
done
"$lab" stall off
state=$("$lab" stall)
if [ "$state" = "stall off" ]; then pass "stall off disarms"; else fail "after 'stall off': '$state'"; fi
[ "$(probe)" = ok ] || fail "a connection after 'stall off' does not get through"

# Frames, not chunks, and requests, not replies: a second relay in front of a
# fake server that answers the first request with two messages (an interim one
# and the answer), splits a 70,000-byte answer across writes, and reads
# requests that arrive in pieces. Stalled after 2 requests, the client gets the
# answers to the first two and nothing of the third.
cat >"$work/frames.py" <<'EOF'
def frame(n, fill):
    return b"\0" + n.to_bytes(3, "big") + bytes([fill]) * n
ANSWERS = {1: [frame(5, 1), frame(300, 2)], 2: [frame(70000, 3)], 3: [frame(11, 4)]}
EOF
cat >"$work/fake.py" <<'EOF'
import socket
from frames import ANSWERS
srv = socket.create_server(("127.0.0.3", 44599))
for _ in range(2):
    conn, _ = srv.accept()
    buffer, count = b"", 0
    while data := conn.recv(65536):
        buffer += data
        while len(buffer) >= 4 and len(buffer) >= 4 + int.from_bytes(buffer[1:4], "big"):
            buffer = buffer[4 + int.from_bytes(buffer[1:4], "big"):]
            count += 1
            stream = b"".join(ANSWERS.get(count, []))
            for i in range(0, len(stream), 4000):
                conn.sendall(stream[i:i + 4000])
    conn.close()
EOF
cat >"$work/ask.py" <<'EOF'
import socket, time
from frames import frame, ANSWERS
s = socket.create_connection(("127.0.0.2", 44599), timeout=2)
answered = 0
for k in (1, 2, 3):
    request = frame(20, k)
    s.sendall(request[:3])
    time.sleep(0.1)
    s.sendall(request[3:])
    want, got = b"".join(ANSWERS[k]), b""
    try:
        while len(got) < len(want) and (chunk := s.recv(65536)):
            got += chunk
    except socket.timeout:
        pass
    if got != want:
        if got:
            answered = f"request {k}: {len(got)} of {len(want)} bytes"
        break
    answered += 1
print(answered)
EOF
echo 0 >"$work/delay"
echo "2 1" >"$work/stall"
(cd "$work" && exec /usr/bin/python3 fake.py) &
fake_pid=$!
/usr/bin/python3 "$(dirname "$lab")/slow-relay.py" 127.0.0.2 127.0.0.3 --port 44599 \
  --delay-file "$work/delay" --stall-file "$work/stall" 2>"$work/relay.log" &
relay_pid=$!
for _ in $(seq 50); do [ "$(ss -Hltn 'sport = :44599' | wc -l)" -eq 2 ] && break; sleep 0.1; done
for n in 2 3; do
  result=$(cd "$work" && timeout 20 /usr/bin/python3 ask.py 2>&1)
  if [ "$result" = "$n" ]; then pass "fake server: $n requests answered"; else fail "fake server, expected $n answered: $result"; fi
done
kill "$relay_pid"
wait "$relay_pid" 2>/dev/null
grep -q ': 3 requests, 3 replies forwarded, 1 dropped' "$work/relay.log" ||
  fail "fake server: relay log: $(grep stalled "$work/relay.log")"

if [ $failures -ne 0 ]; then
  echo "stall_relay: $failures check(s) failed"
  exit 1
fi
echo "stall_relay: all checks passed"
