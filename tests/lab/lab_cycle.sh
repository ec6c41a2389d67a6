#!/bin/bash
# By hand, as root: runs full lab cycles (start, start again, wait, status, the
# net rpc proof, stop) on an instance of its own, so that a lab others use keeps
# running, and checks that each stop leaves nothing behind: no namespace, no
# process, no mount, no file in the host's Samba folders, /etc/netns or the run
# folder. Prints the timings and the lab's memory (PSS) per cycle.
#   tests/lab/lab_cycle.sh [CYCLES]      (instance: $TOLLMERE_LAB_NAME, default "cycle")
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1

cycles=${1:-3}
export TOLLMERE_LAB_NAME=${TOLLMERE_LAB_NAME:-cycle}
name=$TOLLMERE_LAB_NAME
unset CI
failed=0

now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }'; }
lab_pids() {
  local ns
  for ns in $(ip netns list | awk -v p="$name-" 'index($1, p) == 1 { print $1 }'); do
    ip netns pids "$ns"
  done
}
pss_mb() {
  local p
  for p in $(lab_pids); do awk '/^Pss:/ { print $2 }' "/proc/$p/smaps_rollup" 2>/dev/null; done |
    awk '{ s += $1 } END { printf "%d", s / 1024 }'
}
# pid:start-time, so that a pid reused by another process does not count.
identities() {
  local p
  for p in "$@"; do
    echo "$p:$(awk '{ print $22 }' "/proc/$p/stat" 2>/dev/null)"
  done
}
alive() { # processes that still run (zombies wait for their parent and do not count)
  local id p comm
  for id in "$@"; do
    p=${id%%:*}
    [ "$(identities "$p")" = "$id" ] || continue
    grep -q '^State:.*Z' "/proc/$p/status" 2>/dev/null && continue
    comm=$(cat "/proc/$p/comm" 2>/dev/null) || continue
    echo "$p($comm)"
  done
}

lab/lab stop >/dev/null
for i in $(seq 1 "$cycles"); do
  stamp=$(mktemp)
  mounts_before=$(wc -l </proc/mounts)
  sleep 1
  problems=

  t=$(now); lab/lab start >/dev/null || problems+=" start-failed"; start_s=$(since "$t")
  t=$(now); lab/lab start >/dev/null || problems+=" restart-failed"; again_s=$(since "$t")
  t=$(now); lab/lab wait >/dev/null || problems+=" wait-failed"; wait_s=$(since "$t")
  lab/lab status >/dev/null || problems+=" status-not-all-up"
  idle_mb=$(pss_mb) idle_n=$(lab_pids | wc -l)
  lab/lab exec tests/lab/net_rpc_proof.sh >"/tmp/lab_cycle_proof.$$" 2>&1 || {
    problems+=" proof-failed"
    grep FAIL "/tmp/lab_cycle_proof.$$"
  }
  rm -f "/tmp/lab_cycle_proof.$$"
  busy_mb=$(pss_mb) busy_n=$(lab_pids | wc -l)

  ids=$(identities $(lab_pids; pgrep -f "/run/tollmere-lab/$name/"))
  t=$(now); lab/lab stop >/dev/null || problems+=" stop-failed"; stop_s=$(since "$t")

  left=$(
    ip netns list | grep "^$name-"
    alive $ids
    pgrep -af "/run/tollmere-lab/$name/"
    [ "$(wc -l </proc/mounts)" -eq "$mounts_before" ] || echo "mounts changed"
    find /var/log/samba /run/samba /var/lib/samba /var/cache/samba /etc/samba /etc/netns \
      "/run/tollmere-lab/$name" -newer "$stamp" 2>/dev/null | grep -v "^/etc/netns$\|^/etc/netns/[a-z0-9]*-\(client\|host[0-9]\)" || true
    ls -d /etc/netns/"$name"-* 2>/dev/null
  )
  rm -f "$stamp"
  [ -z "$left" ] || problems+=" left-behind: $(echo $left)"
  printf 'cycle %d: start %.2fs, again %.2fs, wait %.1fs, stop %.2fs, PSS %s MB in %s processes (after the proof %s MB in %s)%s\n' \
    "$i" "$start_s" "$again_s" "$wait_s" "$stop_s" "$idle_mb" "$idle_n" "$busy_mb" "$busy_n" "${problems:+, PROBLEMS:$problems}"
  [ -z "$problems" ] || failed=1
done
exit $failed
