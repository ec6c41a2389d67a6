#!/bin/bash
# An installed program finds its browse helper beside it first, then in its prefix's
# libexec/tollmere (where the package puts it), and only then the build tree's.
#   browse_helper_path.sh PROBE
set -euo pipefail
probe=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
mkdir -p "$prefix/bin" "$prefix/libexec/tollmere"
cp "$probe" "$prefix/bin/tollmere-cli"
build_tree=$("$probe")
[ -n "$build_tree" ] || { echo "the build tree's helper path is empty"; exit 1; }

status=0
expect() {  # expect WHAT PATH
  local got
  got=$("$prefix/bin/tollmere-cli")
  [ "$got" = "$2" ] || { echo "$1: got '$got', expected '$2'"; status=1; }
}
helper() { printf '#!/bin/sh\n' >"$1"; chmod "$2" "$1"; }

expect "no helper installed" "$build_tree"
helper "$prefix/libexec/tollmere/tollmere-browse" 644
expect "a helper that cannot run" "$build_tree"
chmod 755 "$prefix/libexec/tollmere/tollmere-browse"
expect "helper in libexec" "$prefix/bin/../libexec/tollmere/tollmere-browse"
helper "$prefix/bin/tollmere-browse" 755
expect "helper beside the program" "$prefix/bin/tollmere-browse"
exit $status
