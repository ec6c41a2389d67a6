#!/bin/bash
# Proves the lab's domain controller DC1 with Samba's `net rpc` and MIT kinit:
# a ticket from kinit reads the Cdrom key by Kerberos alone, `lab dc ntlm off`
# refuses NTLM at once while Kerberos still works, the plain domain user reads
# but cannot write, and without a ticket a Kerberos-only call fails.
# Leaves DC1 with NTLM on and Start at 3.
# Run inside the lab: lab/lab exec tests/lab/kerberos_dc.sh
set -uo pipefail

if [ -z "${TOLLMERE_LAB:-}" ] || [ -z "${TOLLMERE_LAB_DC_HOST:-}" ] || [ -z "${KRB5CCNAME:-}" ]; then
  echo "kerberos_dc: run through 'lab/lab exec'" >&2
  exit 1
fi

KEY='HKLM\SYSTEM\CurrentControlSet\Services\Cdrom'
DC=$TOLLMERE_LAB_DC_HOST
lab=$TOLLMERE_LAB_SCRIPT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok:   $*"; }

# Passwords stay in root-only files inside the run folder, never in argv.
work=$(mktemp -d "$TOLLMERE_LAB_RUN/client/kerberos_dc.XXXXXX")
chmod 700 "$work"
auth_file() { # <file> <user> <password> <domain>
  (umask 077 && printf 'username = %s\npassword = %s\ndomain = %s\n' "$2" "$3" "$4" >"$1")
}
# NTLM takes the NetBIOS domain; a password for Kerberos needs the realm, or
# net asks a KDC of "EXAMPLE" and gets NT_STATUS_NO_LOGON_SERVERS.
auth_file "$work/admin-ntlm" "$TOLLMERE_LAB_DC_ADMIN_USER" "$TOLLMERE_LAB_DC_ADMIN_PASSWORD" "$TOLLMERE_LAB_DC_DOMAIN"
auth_file "$work/admin-krb" "$TOLLMERE_LAB_DC_ADMIN_USER" "$TOLLMERE_LAB_DC_ADMIN_PASSWORD" "$TOLLMERE_LAB_REALM"
auth_file "$work/user-ntlm" "$TOLLMERE_LAB_DC_USER" "$TOLLMERE_LAB_DC_USER_PASSWORD" "$TOLLMERE_LAB_DC_DOMAIN"
auth_file "$work/user-krb" "$TOLLMERE_LAB_DC_USER" "$TOLLMERE_LAB_DC_USER_PASSWORD" "$TOLLMERE_LAB_REALM"
# The administrator's ticket goes to the cache `lab exec` gave us, the user's to one of its own.
declare -A CACHE=([admin]=$KRB5CCNAME [user]=FILE:$work/krb5cc_user)

# net_dc <account> <way> ARGS...: `net rpc ARGS` against DC1; sets $out and $rc.
#   ticket     Kerberos only, from the account's ticket cache, no password
#   password   Kerberos only, with the password
#   ntlm       NTLM only, with the password
#   ntlm-ip, ticket-ip   the same to the DC's address instead of its name
net_dc() {
  local account=$1 way=$2 server=$DC cred
  shift 2
  case $way in
    *-ip) server=$TOLLMERE_LAB_DC_IP ;;
  esac
  case ${way%-ip} in
    # Samba 4.17 ignores --use-krb5-ccache (NT_STATUS_INVALID_PARAMETER, or the
    # default cache's ticket): the cache goes through KRB5CCNAME.
    ticket) cred=(--use-kerberos=required) ;;
    password) cred=(--use-kerberos=required -A "$work/$account-krb") ;;
    ntlm) cred=(--use-kerberos=off -A "$work/$account-ntlm") ;;
    *) echo "kerberos_dc: unknown way '$way'" >&2; exit 1 ;;
  esac
  out=$(KRB5CCNAME=${CACHE[$account]} net rpc "$@" -S "$server" "${cred[@]}" </dev/null 2>&1)
  rc=$?
}

start_value() { # <account> <way>: Start as read, or the error
  net_dc "$1" "$2" registry getvalue "$KEY" Start
  local v
  v=$(sed -n 's/^Value *= *//p' <<<"$out")
  if [ $rc -eq 0 ] && [ -n "$v" ]; then echo "$v"; else echo "error(${rc}): $(grep -o 'NT_STATUS_[A-Z_]*' <<<"$out" | tail -n 1)"; fi
}

kinit_as() { # <account>: a fresh ticket in its cache, the password on stdin
  local user password
  if [ "$1" = admin ]; then user=$TOLLMERE_LAB_DC_ADMIN_USER password=$TOLLMERE_LAB_DC_ADMIN_PASSWORD
  else user=$TOLLMERE_LAB_DC_USER password=$TOLLMERE_LAB_DC_USER_PASSWORD; fi
  printf '%s\n' "$password" | KRB5CCNAME=${CACHE[$1]} kinit "$user@$TOLLMERE_LAB_REALM" >"$work/kinit.out" 2>&1
}

# A failed check must leave DC1 as the lab started it.
restore() {
  "$lab" dc ntlm on >/dev/null
  net_dc admin password registry setvalue "$KEY" Start dword 3
  rm -rf "$work"
}
trap restore EXIT

# --- the client's side: names, krb5.conf, private ticket caches.
got=$(getent hosts "$DC" | awk '{print $1}')
[ "$got" = "$TOLLMERE_LAB_DC_IP" ] && pass "$DC resolves to $got" || fail "$DC resolves to '$got', expected $TOLLMERE_LAB_DC_IP"
[ -r "${KRB5_CONFIG:-}" ] && grep -q "kdc = $TOLLMERE_LAB_DC_IP" "$KRB5_CONFIG" &&
  pass "KRB5_CONFIG names the KDC" || fail "KRB5_CONFIG '${KRB5_CONFIG:-}' does not name kdc $TOLLMERE_LAB_DC_IP"
other1=$("$lab" exec printenv KRB5CCNAME)
other2=$("$lab" exec printenv KRB5CCNAME)
if [ -n "$other1" ] && [ "$other1" != "$other2" ] && [ "$other1" != "$KRB5CCNAME" ] && [ "$other2" != "$KRB5CCNAME" ]; then
  pass "each lab exec gets a ticket cache of its own"
else
  fail "ticket caches shared: '$KRB5CCNAME' '$other1' '$other2'"
fi
shared=$(TOLLMERE_LAB_KRB5CCNAME=$KRB5CCNAME "$lab" exec printenv KRB5CCNAME)
[ "$shared" = "$KRB5CCNAME" ] && pass "TOLLMERE_LAB_KRB5CCNAME shares a cache on purpose" ||
  fail "TOLLMERE_LAB_KRB5CCNAME=$KRB5CCNAME gave '$shared'"

# --- kinit: the right password gets a ticket, a wrong one none.
for account in admin user; do
  if kinit_as "$account"; then pass "kinit as $account"; else fail "kinit as $account: $(cat "$work/kinit.out")"; fi
done
if printf 'wrong\n' | KRB5CCNAME=FILE:$work/krb5cc_wrong kinit "$TOLLMERE_LAB_DC_ADMIN_USER@$TOLLMERE_LAB_REALM" >/dev/null 2>&1; then
  fail "kinit with a wrong password succeeded"
else
  pass "kinit with a wrong password refused"
fi

# --- the switch: prints its state, refuses bad arguments and changes nothing.
[ "$("$lab" dc ntlm)" = "ntlm on" ] && pass "lab starts with NTLM on" || fail "lab dc ntlm says '$("$lab" dc ntlm)' at first"
for bad in maybe OFF "off extra" "on off" disabled; do
  # shellcheck disable=SC2086 # the words are the arguments
  if "$lab" dc ntlm $bad >/dev/null 2>&1 || [ "$("$lab" dc ntlm)" != "ntlm on" ]; then
    fail "lab dc ntlm $bad accepted or changed the state"
  else
    pass "lab dc ntlm $bad refused, state kept"
  fi
done

# --- what each account gets each way, with NTLM on and off. Writes try Start = 4;
# a refused one must leave 3.
#  ntlm  account  way        operation  expected
cases="
  on    admin    ticket     read       3
  on    admin    password   read       3
  on    admin    ntlm       read       3
  on    admin    ntlm-ip    read       3
  on    admin    ticket-ip  read       fails
  on    user     ticket     read       3
  on    user     ntlm       read       3
  on    user     ticket     write      ACCESS_DENIED
  on    user     ntlm       write      ACCESS_DENIED
  off   admin    ntlm       read       NTLM_BLOCKED
  off   admin    ntlm-ip    read       NTLM_BLOCKED
  off   user     ntlm       read       NTLM_BLOCKED
  off   user     ntlm       write      NTLM_BLOCKED
  off   admin    ticket     read       3
  off   admin    password   read       3
  off   user     ticket     read       3
  off   user     ticket     write      ACCESS_DENIED
  on    admin    ntlm       read       3
"
state=on
while read -r ntlm account way op expected; do
  [ -n "$ntlm" ] || continue
  if [ "$ntlm" != "$state" ]; then
    got=$("$lab" dc ntlm "$ntlm")
    [ "$got" = "ntlm $ntlm" ] || fail "lab dc ntlm $ntlm printed '$got'"
    state=$ntlm
  fi
  what="ntlm $ntlm, $account by $way: $op"
  if [ "$op" = read ]; then
    got=$(start_value "$account" "$way")
    case $expected in
      fails) [[ $got == error* ]] && pass "$what fails ($got)" || fail "$what: expected a failure, got '$got'" ;;
      [0-9]*) [ "$got" = "$expected" ] && pass "$what reads $got" || fail "$what: got '$got', expected $expected" ;;
      *) [[ $got == *"$expected"* ]] && pass "$what refused ($got)" || fail "$what: got '$got', expected $expected" ;;
    esac
  else
    # net exits 0 after a refused write: the refusal shows in what it prints.
    net_dc "$account" "$way" registry setvalue "$KEY" Start dword 4
    if grep -q "$expected" <<<"$out"; then pass "$what refused ($expected)"; else fail "$what: expected $expected (exit $rc): $out"; fi
    got=$(start_value admin ticket)
    [ "$got" = 3 ] && pass "$what left Start at 3" || fail "$what: Start is '$got' afterwards"
  fi
done <<<"$cases"

# --- the administrator's ticket writes, and NTLM sees it.
net_dc admin ticket registry setvalue "$KEY" Start dword 4
got=$(start_value admin ntlm)
[ $rc -eq 0 ] && [ "$got" = 4 ] && pass "administrator's ticket writes Start = 4 (read by NTLM)" ||
  fail "write by ticket: exit $rc, Start read by NTLM '$got': $out"
net_dc admin ticket registry setvalue "$KEY" Start dword 3
got=$(start_value admin password)
[ "$got" = 3 ] && pass "administrator's ticket puts Start back to 3" || fail "Start is '$got' after writing 3"

# --- without a ticket, Kerberos alone has nothing to offer.
kdestroy >/dev/null 2>&1
got=$(start_value admin ticket)
[[ $got == error* ]] && pass "after kdestroy, Kerberos only fails ($got)" || fail "after kdestroy, Kerberos only got '$got'"

if [ $failures -ne 0 ]; then
  echo "kerberos_dc: $failures check(s) failed"
  exit 1
fi
echo "kerberos_dc: all checks passed"
