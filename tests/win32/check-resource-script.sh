#!/usr/bin/env bash
# Compiles the program's Windows resource script with MinGW's windres, as the
# Windows build does, and reads the result back: icon, manifest and version.
#
#   check-resource-script.sh WINDRES RC-FILE OUTPUT-FOLDER INCLUDE-DIR...
set -euo pipefail

windres=$1 rc=$2 out=$3
shift 3
includes=()
for dir in "$@"; do includes+=(-I "$dir"); done

mkdir -p "$out"
"$windres" "${includes[@]}" -i "$rc" -O coff -o "$out/tollmere-res.o"
"$windres" "${includes[@]}" -i "$rc" -O res -o "$out/tollmere.res"
"$windres" -i "$out/tollmere.res" -O rc -o "$out/tollmere-decompiled.rc"
text=$out/tollmere-decompiled.rc

failures=0
expect() { # <fixed string> <what>
  if grep -qF -- "$1" "$text"; then
    echo "ok:   $2"
  else
    echo "FAIL: $2: no '$1' in $text"
    failures=$((failures + 1))
  fi
}

# Main icon: 16, 32 and 48 pixels, each in 256 and in 32-bit colour.
icons=$(grep -c 'RT_ICON \*/' "$text" || true)
if [ "$icons" -eq 6 ]; then echo "ok:   six icon images"; else echo "FAIL: $icons icon images, expected 6"; failures=$((failures + 1)); fi
expect 'RT_GROUP_ICON' "one icon group"

expect 'level=""requireAdministrator"" uiAccess=""false""' "manifest asks for administrator rights"
expect 'version=""1.0.0.0"" type=""win32"" name=""Quorvane""' "manifest identity"
expect '<description>Quorvane</description>' "manifest description"

expect 'FILEVERSION 2006, 0, 0, 0' "fixed file version"
expect 'PRODUCTVERSION 2006, 0, 0, 0' "fixed product version"
expect 'FILETYPE 0x1' "an application"
expect 'BLOCK "040904E4"' "one string table, US English, code page 1252"
expect 'VALUE "FileVersion", "2006.0.0.0"' "file version text"
expect 'VALUE "ProductVersion", "1.0.0.0"' "product version text"
for field in CompanyName FileDescription InternalName LegalCopyright LegalTrademarks OriginalFilename ProductName Comments; do
  expect "VALUE \"$field\", \"\"" "$field present and empty"
done
expect 'VALUE "Translation", 0x409, 1252' "translation"

[ "$failures" -eq 0 ]
