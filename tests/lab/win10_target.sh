#!/bin/bash
# Proves that WIN10 behaves like a Windows 10 workstation's service manager, with
# Samba's `net rpc` and impacket (tests/lab/win10_scm.py, for what net cannot
# send) as independent clients: winreg exists only while RemoteRegistry runs,
# a disabled service refuses to start, the plain user is refused at the
# manager, every call lands in the record, and a trigger-startable service
# refuses the first winreg open and serves a retry a second later.
# Leaves WIN10 as the lab started it (RemoteRegistry disabled, record cleared).
# Run inside the lab: lab/lab exec tests/lab/win10_target.sh
set -uo pipefail

if [ -z "${TOLLMERE_LAB:-}" ] || [ -z "${TOLLMERE_LAB_WIN10_HOST:-}" ]; then
  echo "win10_target: run through 'lab/lab exec'" >&2
  exit 1
fi

HOST=$TOLLMERE_LAB_WIN10_HOST
KEY='HKLM\SYSTEM\CurrentControlSet\Services\Cdrom'
lab=$TOLLMERE_LAB_SCRIPT
calls=$TOLLMERE_LAB_RUN/$HOST/svcctl.calls
here=$(cd "$(dirname "$0")" && pwd)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok:   $*"; }

work=$(mktemp -d)
trap '"$lab" win10 disabled >/dev/null; rm -rf "$work"' EXIT

# Passwords reach net through authentication files, never argv.
auth_file() { # <file> <user> <password>
  (umask 077 && printf 'username = %s\npassword = %s\n' "$2" "$3" >"$1")
}
auth_file "$work/admin" "$TOLLMERE_LAB_ADMIN_USER" "$TOLLMERE_LAB_ADMIN_PASSWORD"
auth_file "$work/user" "$TOLLMERE_LAB_USER" "$TOLLMERE_LAB_USER_PASSWORD"

# Table cells lose their padding; nothing is glob-expanded.
trim() {
  local s=$1
  s=${s#"${s%%[![:space:]]*}"}
  printf '%s' "${s%"${s##*[![:space:]]}"}"
}

# Restart messages carry this run's tag: earlier runs' records do not count.
tag=w10t$(date +%s)$$

# InitShutdown's InitEx (opnum 2): the same arguments as winreg's opnum 30.
initex() { # <admin|user> <message>
  local prefix=TOLLMERE_LAB_ADMIN
  [ "$1" = user ] && prefix=TOLLMERE_LAB
  WHO=$prefix HOST=$HOST MESSAGE=$2 /usr/bin/python3 - <<'PY' 2>&1 | tail -n 1
import os
from impacket.dcerpc.v5 import rrp, transport
from impacket.dcerpc.v5.dtypes import NULL, UCHAR, ULONG
from impacket.dcerpc.v5.ndr import NDRCALL
from impacket.dcerpc.v5.rpcrt import DCERPCException
from impacket.uuid import uuidtup_to_bin

class InitEx(NDRCALL):
    opnum = 2
    structure = (("ServerName", rrp.PREGISTRY_SERVER_NAME), ("lpMessage", rrp.PRRP_UNICODE_STRING),
                 ("dwTimeout", ULONG), ("bForceAppsClosed", UCHAR), ("bRebootAfterShutdown", UCHAR),
                 ("dwReason", ULONG))

class InitExResponse(NDRCALL):
    structure = (("ErrorCode", ULONG),)

who = os.environ["WHO"]
rpc = transport.DCERPCTransportFactory(rf"ncacn_np:{os.environ['HOST']}[\pipe\InitShutdown]")
rpc.set_credentials(os.environ[who + "_USER"], os.environ[who + "_USER_PASSWORD" if who == "TOLLMERE_LAB" else who + "_PASSWORD"], "")
rpc.set_connect_timeout(10)
dce = rpc.get_dce_rpc()
dce.connect()
dce.bind(uuidtup_to_bin(("894de0c0-0d55-11d3-a322-00c04fa321a1", "1.0")))
req = InitEx()
req["ServerName"] = NULL
req["lpMessage"] = os.environ["MESSAGE"] + "\x00"
req["dwTimeout"] = 5
req["bForceAppsClosed"] = 1
req["bRebootAfterShutdown"] = 1
req["dwReason"] = 0
try:
    print(dce.request(req)["ErrorCode"])
except DCERPCException as e:
    print(e.get_error_code())
PY
}

# One step of a case table: prints what the client said.
run_step() { # <step> [args]
  local step=$1
  shift
  case $step in
    # The Start value, or the NT status of a failed open of winreg.
    reg) net rpc registry getvalue "$KEY" Start -S "$HOST" -A "$work/admin" 2>&1 |
      sed -n -e 's/^Value *= *//p' -e 's/.*Error was \(NT_STATUS_[A-Z_]*\).*/\1/p' ;;
    # net exits 0 after some refusals: what it prints tells.
    svc) net rpc service "$2" RemoteRegistry -S "$HOST" -A "$work/$1" 2>&1 | tr '\n\t' '  ' ;;
    scm) /usr/bin/python3 "$here/win10_scm.py" "$@" 2>&1 | tail -n 1 ;;
    # A restart request over InitShutdown (net tries it before winreg): how it ended.
    restart) net rpc shutdown -r -t 7 -C "${tag}_$2" -S "$HOST" -A "$work/$1" 2>&1 |
      sed -n -e 's/^Shutdown of remote machine succeeded$/succeeded/p' -e 's/.*\(WERR_[A-Z_]*\|NT_STATUS_[A-Z_]*\).*/\1/p' |
      tr '\n' ' ' ;;
    # InitShutdown InitEx alone (impacket), as <user|admin> <message>: the WERROR.
    initex) initex "$1" "${tag}_$2" ;;
    shutdowns) "$lab" shutdowns "$HOST" | grep -c "message=${tag}_$1\$" ;;
    state) "$lab" win10 ;;
    *) echo "unknown step $step" ;;
  esac
}

# run_table: each line "what | step args | extended regex the output must match".
run_table() {
  local what cmd expect out
  while IFS='|' read -r what cmd expect; do
    what=$(trim "$what") cmd=$(trim "$cmd") expect=$(trim "$expect")
    [ -n "$what" ] || continue
    # shellcheck disable=SC2086 # the step and its words
    out=$(run_step $cmd)
    if grep -Eq -- "$expect" <<<"$out"; then pass "$what"; else fail "$what: got '$out', expected /$expect/"; fi
  done
}

# ---------------------------------------------------------------- as a Windows 10 client ships

"$lab" win10 disabled >/dev/null || fail "lab win10 disabled failed"

run_table <<'EOF'
disabled, stopped: the state                       | state                    | ^start=4 state=1 trigger=0$
disabled: winreg does not exist                    | reg                      | ^NT_STATUS_OBJECT_NAME_NOT_FOUND$
disabled: net sees it stopped, start type 4        | svc admin status         | service is stopped\..*Start Type += 0x4
disabled: a start is refused (1058)                | svc admin start          | WERR_SERVICE_DISABLED
the plain user is refused at the manager           | svc user status          | Failed to open Service Control Manager.*WERR_ACCESS_DENIED
the plain user may not change the start type       | scm --user change 3      | ^5$
the plain user may open it to look                 | scm --user open RemoteRegistry 5 | ^0$
the plain user may not open it to start it         | scm --user open RemoteRegistry 10 | ^5$
an unknown service does not exist (1060)           | scm open NoSuchService 4 | ^1060$
an opnum the manager lacks faults                  | scm opnum 2              | ^nca_s_op_rng_error$
a start type other than 2, 3, 4 is refused (87)    | scm change 5             | ^87$
the refused change changed nothing                 | state                    | ^start=4 state=1 trigger=0$
start type set to demand                           | scm change 3             | ^0$
demand, stopped: winreg still does not exist       | reg                      | ^NT_STATUS_OBJECT_NAME_NOT_FOUND$
started with net                                   | svc admin start          | Successfully started service: RemoteRegistry
running: winreg reads the Cdrom value              | reg                      | ^3$
running: a second start is refused (1056)          | svc admin start          | WERR_SERVICE_ALREADY_RUNNING
running: net sees it running, start type 3         | svc admin status         | service is running\..*Start Type += 0x3
stopped with net                                   | svc admin stop           | service is stopped\.
stopped: winreg is gone again                      | reg                      | ^NT_STATUS_OBJECT_NAME_NOT_FOUND$
stopped: a second stop is refused (1062)           | svc admin stop           | WERR_SERVICE_NOT_ACTIVE
start type set back to disabled                    | scm change 4             | ^0$
back as it shipped                                 | state                    | ^start=4 state=1 trigger=0$
EOF

# ---------------------------------------------------------------- restarts without RemoteRegistry

# On Windows InitShutdown is wininit's, whatever RemoteRegistry does; a stopped
# service must not make restarts fail or bring winreg back.
run_table <<'EOF'
disabled: net's restart request succeeds           | restart admin net_admin      | ^succeeded $
disabled: it is recorded once                      | shutdowns net_admin          | ^1$
disabled: InitEx by the administrator (0)          | initex admin initex_admin    | ^0$
disabled: it is recorded once                      | shutdowns initex_admin       | ^1$
disabled: InitEx by the plain user is refused (5)  | initex user initex_user      | ^5$
disabled: net's request by the plain user fails    | restart user net_user        | ^NT_STATUS_OBJECT_NAME_NOT_FOUND $
disabled: the plain user's requests left no record | shutdowns [a-z]*_user        | ^0$
disabled: winreg still does not exist              | reg                          | ^NT_STATUS_OBJECT_NAME_NOT_FOUND$
disabled: still disabled and stopped               | state                        | ^start=4 state=1 trigger=0$
EOF
grep -q "host=WIN10 reboot=1 force=1 timeout=5 reason=0 message=${tag}_initex_admin\$" "$TOLLMERE_LAB_RUN/$HOST/shutdowns.log" &&
  pass "record: InitEx's flags and time-out" || fail "record: InitEx: $("$lab" shutdowns "$HOST")"

# ---------------------------------------------------------------- the call record

# Each line names a call a client above made, with its arguments and result.
record_table() {
  local what pattern
  while IFS='|' read -r what pattern; do
    what=$(trim "$what") pattern=$(trim "$pattern")
    [ -n "$what" ] || continue
    if grep -Eq -- "$pattern" "$calls"; then pass "record: $what"; else fail "record: $what: no line matches /$pattern/"; fi
  done
}
record_table <<'EOF'
the manager opened by the administrator       | account=[^ ]*root admin=1 call=ROpenSCManagerW database=[^ ]+ access=0x[0-9a-f]+ result=0$
the plain user refused at the manager         | account=[^ ]*labuser admin=0 call=ROpenSCManagerW .* result=5$
the service opened                            | call=ROpenServiceW service=RemoteRegistry access=0x[0-9a-f]+ result=0$
an unknown service                            | call=ROpenServiceW service=NoSuchService access=0x4 result=1060$
the status while disabled                     | call=RQueryServiceStatus state=1 result=0$
the config asked with a short buffer first    | call=RQueryServiceConfigW buffer=[0-9]+ start=4 result=122$
the config then                               | call=RQueryServiceConfigW buffer=[0-9]+ start=4 result=0$
the refused start type                        | call=RChangeServiceConfigW start=5 result=87$
the change to demand                          | admin=1 call=RChangeServiceConfigW start=3 result=0$
the plain user's change refused at the open   | labuser admin=0 call=ROpenServiceW service=RemoteRegistry access=0x3 result=5$
the refused start                             | call=RStartServiceW argc=0 result=1058$
the start                                     | call=RStartServiceW argc=0 result=0$
the second start                              | call=RStartServiceW argc=0 result=1056$
the stop                                      | call=RControlService control=1 result=0$
the second stop                               | call=RControlService control=1 result=1062$
the unknown opnum                             | call=opnum2 result=fault-0x1c010002$
the handles closed                            | call=RCloseServiceHandle handle=service result=0$
EOF
if grep -Evq '^time=[0-9T:.-]+Z account=[^ ]+ admin=[01] call=[A-Za-z0-9]+( [a-zA-Z]+=[^ ]+)* result=[^ ]+$' "$calls"; then
  fail "record: malformed lines: $(grep -Ev '^time=[0-9T:.-]+Z account=[^ ]+ admin=[01] call=[A-Za-z0-9]+( [a-zA-Z]+=[^ ]+)* result=[^ ]+$' "$calls" | head -n 3)"
else
  pass "record: every line has time, account, admin, call, arguments and result"
fi

# ---------------------------------------------------------------- the lab command

# A bad state is refused and changes nothing, the record included.
before_calls=$(wc -l <"$calls")
for bad in bogus "running extra" RUNNING "calls running"; do
  # shellcheck disable=SC2086 # the words of a bad call
  if "$lab" win10 $bad >/dev/null 2>&1; then fail "lab win10 $bad accepted"; else pass "lab win10 $bad refused"; fi
done
state=$("$lab" win10)
[ "$state" = "start=4 state=1 trigger=0" ] && [ "$(wc -l <"$calls")" = "$before_calls" ] &&
  pass "refused lab commands changed neither the state nor the record" ||
  fail "refused lab commands changed something: '$state', $(wc -l <"$calls") calls (was $before_calls)"

"$lab" win10 running >/dev/null
run_table <<'EOF'
lab win10 running: winreg works at once            | reg   | ^3$
EOF
if grep -q 'call=R' "$calls"; then
  fail "setting a state left calls in the record: $(head -n 2 "$calls")"
else
  pass "setting a state clears the record"
fi

# ---------------------------------------------------------------- trigger start

# Samba's smbd answers a refused pipe with a status from an errno, and none maps
# to STATUS_PIPE_NOT_AVAILABLE: the fixture's nearest is CONNECTION_DISCONNECTED.
"$lab" win10 trigger >/dev/null
run_table <<'EOF'
trigger: stopped, start type auto                  | state                    | ^start=2 state=1 trigger=1$
trigger: the first winreg open fails               | scm pipe winreg          | ^STATUS_CONNECTION_DISCONNECTED$
trigger: that open starts the service              | state                    | ^start=2 state=[24] trigger=1$
EOF
sleep 1
run_table <<'EOF'
trigger: a retry a second later works              | scm pipe winreg          | ^ok$
trigger: running now                               | state                    | ^start=2 state=4 trigger=1$
trigger: the registry answers                      | reg                      | ^3$
trigger: stopped again, it waits for the pipe      | svc admin stop           | service is stopped\.
trigger: the next open fails again                 | reg                      | ^NT_STATUS_CONNECTION_DISCONNECTED$
EOF
grep -q 'call=PipeTrigger pipe=winreg result=0$' "$calls" && pass "record: the trigger start" ||
  fail "record: no trigger start in $(cat "$calls")"

# Disabled, a trigger-startable service does not start from its pipe.
"$lab" win10 trigger >/dev/null
run_table <<'EOF'
trigger, then disabled                             | scm change 4             | ^0$
disabled: winreg does not exist                    | scm pipe winreg          | ^STATUS_OBJECT_NAME_NOT_FOUND$
disabled: it did not start                         | state                    | ^start=4 state=1 trigger=1$
EOF

"$lab" win10 disabled >/dev/null
[ "$("$lab" win10)" = "start=4 state=1 trigger=0" ] && pass "left as the lab started it" || fail "not left disabled: $("$lab" win10)"

if [ $failures -ne 0 ]; then
  echo "win10_target: $failures failure(s)"
  exit 1
fi
echo "win10_target: all checks passed"
