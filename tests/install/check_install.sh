#!/bin/sh
# Installs the build into a fresh prefix, as `cmake --install build --prefix DIR` does for a
# person, and checks that the programs, FLAG.ZIP, the help, the menu entry and the icon land
# where the desktop and the program look for them, and that the installed program finds
# FLAG.ZIP without the build tree. Arguments: the build folder, the source folder, cmake.
set -eu
build=$1
source=$2
cmake=$3

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

fail() {
  echo "install: $*" >&2
  exit 1
}

for file in bin/tolvane bin/tolvane-cli; do
  [ -x "$prefix/$file" ] || fail "$file is missing or not executable"
done
for file in share/tolvane/FLAG.ZIP share/applications/tolvane.desktop \
            share/icons/hicolor/scalable/apps/tolvane.svg share/doc/tolvane/LICENSES.md; do
  [ -s "$prefix/$file" ] || fail "$file is missing"
done
diff -r "$source/docs/help" "$prefix/share/tolvane/help" >/dev/null || fail "the help differs"

desktop="$prefix/share/applications/tolvane.desktop"
grep -qx 'Exec=tolvane' "$desktop" || fail "the menu entry does not start tolvane"
grep -qx 'Icon=tolvane' "$desktop" || fail "the menu entry names no icon"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "the menu entry is not valid"
fi
/usr/bin/python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' \
  "$prefix/share/icons/hicolor/scalable/apps/tolvane.svg" || fail "the icon is not well-formed"

# Away from the build tree, with a program folder of its own that holds no FLAG.ZIP.
home="$prefix/home"
paths=$(cd "$prefix" && TOLVANE_HOME="$home" ODBCINI="$home/no-odbc.ini" ODBCSYSINI="$home" \
  "$prefix/bin/tolvane-cli" paths)
echo "$paths" | grep -qxF "Flag pictures:     $prefix/share/tolvane/FLAG.ZIP" ||
  fail "the installed program does not find FLAG.ZIP: $paths"
echo "installed and checked under $prefix"
