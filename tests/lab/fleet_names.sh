#!/bin/bash
# Checks the lab's fleet names in the client namespace: PREFIX0001… resolve,
# in either case, to the host each stands for (odd HOST1, even HOST3; the slow
# fleet SLOWHOST), every name of both fleets is there, and the names just past
# either end are not.
# Run inside the lab: lab/lab exec tests/lab/fleet_names.sh
set -uo pipefail

if [ -z "${TOLLMERE_LAB:-}" ]; then
  echo "fleet_names: run through 'lab/lab exec'" >&2
  exit 1
fi
for v in TOLLMERE_LAB_FLEET_PREFIX TOLLMERE_LAB_FLEET_SIZE TOLLMERE_LAB_SLOW_FLEET_PREFIX TOLLMERE_LAB_SLOW_FLEET_SIZE; do
  if [ -z "${!v:-}" ]; then
    echo "fleet_names: $v is not set" >&2
    exit 1
  fi
done

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok:   $*"; }

address() { getent hosts "$1" | awk '{ print $1; exit }'; }
# fleet_name <prefix> <size> <number>: zero-padded to the width of the size.
fleet_name() { printf '%s%0*d' "$1" "${#2}" "$3"; }

host1=$(address HOST1)
host3=$(address HOST3)
slow=$(address "$TOLLMERE_LAB_SLOW_HOST")
if [ -z "$host1" ] || [ -z "$host3" ] || [ -z "$slow" ] || [ "$host1" = "$host3" ]; then
  echo "fleet_names: HOST1 ($host1), HOST3 ($host3) or $TOLLMERE_LAB_SLOW_HOST ($slow) do not resolve apart" >&2
  exit 1
fi

F=$TOLLMERE_LAB_FLEET_PREFIX
FN=$TOLLMERE_LAB_FLEET_SIZE
S=$TOLLMERE_LAB_SLOW_FLEET_PREFIX
SN=$TOLLMERE_LAB_SLOW_FLEET_SIZE

# --- single names, both spellings: name, expected address ("-" for none).
while read -r name expected; do
  for spelling in "$name" "${name,,}"; do
    got=$(address "$spelling")
    [ -n "$got" ] || got=-
    if [ "$got" = "$expected" ]; then pass "$spelling -> $expected"; else fail "$spelling resolves to '$got', expected '$expected'"; fi
  done
done <<EOF
$(fleet_name "$F" "$FN" 1) $host1
$(fleet_name "$F" "$FN" 2) $host3
$(fleet_name "$F" "$FN" "$FN") $([ $((FN % 2)) -eq 1 ] && echo "$host1" || echo "$host3")
$(fleet_name "$S" "$SN" 1) $slow
$(fleet_name "$S" "$SN" "$SN") $slow
$(fleet_name "$F" "$FN" 0) -
$(fleet_name "$F" "$FN" $((FN + 1))) -
$(fleet_name "$S" "$SN" $((SN + 1))) -
EOF

# --- every name of each fleet, in one lookup each: none missing, none elsewhere.
# check_fleet <prefix> <size> <odd address> <even address>
check_fleet() {
  local names=() i bad
  for ((i = 1; i <= $2; i++)); do names+=("$(fleet_name "$1" "$2" "$i")"); done
  bad=$(getent hosts "${names[@]}" | awk -v prefix="$1" -v size="$2" -v odd="$3" -v even="$4" '
    { n = substr($2, length(prefix) + 1) + 0; seen[n] = 1
      if ($1 != (n % 2 ? odd : even)) print $2 " -> " $1 }
    END { for (i = 1; i <= size; i++) if (!(i in seen)) print "missing number " i }')
  if [ -z "$bad" ]; then pass "all $2 names $1… resolve as expected"; else fail "$1 fleet: $(head -n 5 <<<"$bad" | tr '\n' ';')"; fi
}
check_fleet "$F" "$FN" "$host1" "$host3"
check_fleet "$S" "$SN" "$slow" "$slow"

if [ $failures -ne 0 ]; then
  echo "fleet_names: $failures check(s) failed"
  exit 1
fi
echo "fleet_names: all checks passed"
