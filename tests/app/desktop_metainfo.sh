#!/bin/bash
# The desktop entry and the metainfo validate, name each other, and install as
# share/applications/<id>.desktop and share/metainfo/<id>.metainfo.xml with the icon.
#   desktop_metainfo.sh APP_SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1 build=$2

for tool in desktop-file-validate appstreamcli; do
  if ! command -v "$tool" >/dev/null; then
    [ -z "${CI:-}" ] || { echo "$tool missing, and CI needs it"; exit 1; }
    echo "$tool missing: skipped"
    exit 77
  fi
done

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

status=0
desktop=("$source_dir"/*.desktop)
[ ${#desktop[@]} -eq 1 ] || { echo "expected one desktop entry: ${desktop[*]}"; exit 1; }
# Hints count too: they flag entries menus show twice.
out=$(desktop-file-validate "${desktop[0]}" 2>&1) || status=1
[ -z "$out" ] || { echo "desktop-file-validate: $out"; status=1; }

metainfo=("$prefix"/share/metainfo/*.metainfo.xml)
[ ${#metainfo[@]} -eq 1 ] && [ -f "${metainfo[0]}" ] || { echo "not installed: share/metainfo/<id>.metainfo.xml"; exit 1; }
appstreamcli validate --no-net --pedantic "${metainfo[0]}" || status=1

id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "${metainfo[0]}")
[ "$(basename "${metainfo[0]}")" = "$id.metainfo.xml" ] || { echo "metainfo file not named by its id $id"; status=1; }
[ "$(basename "${desktop[0]}")" = "$id.desktop" ] || { echo "desktop entry not named by the id $id"; status=1; }
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "${metainfo[0]}" \
  || { echo "metainfo does not launch $id.desktop"; status=1; }
[ -f "$prefix/share/applications/$id.desktop" ] || { echo "not installed: share/applications/$id.desktop"; status=1; }

icon=$(sed -n 's/^Icon=//p' "${desktop[0]}")
for size in 16 32 48; do
  [ -f "$prefix/share/icons/hicolor/${size}x$size/apps/$icon.png" ] \
    || { echo "not installed: share/icons/hicolor/${size}x$size/apps/$icon.png"; status=1; }
done
exit $status
