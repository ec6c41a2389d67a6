#!/bin/bash
# The man page installs beside the command, formats without warnings, and names every
# option the command's own usage names.
#   man_page.sh BUILD_DIR PROGRAM
set -euo pipefail
build=$1 program=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
page=$prefix/share/man/man1/tollmere-cli.1
[ -f "$page" ] || { echo "not installed: share/man/man1/tollmere-cli.1"; exit 1; }
[ -x "$prefix/bin/tollmere-cli" ] || { echo "not installed: bin/tollmere-cli"; exit 1; }

# Every installed page formats without a warning (the window's too, when built).
for installed in "$prefix"/share/man/man1/*.1; do
  warnings=$(groff -man -ww -z "$installed" 2>&1 || true)
  [ -z "$warnings" ] || { echo "groff: $(basename "$installed"): $warnings"; exit 1; }
done

text=$(groff -man -Tascii "$page" 2>/dev/null | sed 's/.\x08//g')
status=0
for option in $("$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  grep -q -- "$option" <<<"$text" || { echo "the man page leaves out $option"; status=1; }
done
exit $status
