#!/usr/bin/env bash
# Installs the build tree into a scratch prefix and checks what landed there.
#   check_install.sh BUILD_DIR PREFIX SOURCE_DIR PROGRAM...
set -euo pipefail
build=$1 prefix=$2 source=$3
shift 3

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

for program in "$@"; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is missing or not executable"
done

# The shipped templates, the same files as the build tree's.
templates="$prefix/share/zorvane/templates"
[ -f "$templates/default.zvq" ] || fail "default.zvq is not installed"
diff -r "$build/bin/templates" "$templates" >/dev/null || fail "installed templates differ from the build's"

cmp -s "$source/docs/index.htm" "$prefix/share/zorvane/index.htm" || fail "the manual is not installed"
[ -f "$prefix/share/icons/hicolor/scalable/apps/zorvane.svg" ] || fail "the program icon is not installed"

desktop="$prefix/share/applications/zorvane.desktop"
if [ -f "$desktop" ]; then
  desktop-file-validate "$desktop" || fail "zorvane.desktop does not validate"
  grep -qx 'Exec=zorvterm %f' "$desktop" || fail "zorvane.desktop does not start zorvterm with the file"
  grep -qx 'MimeType=application/x-zorvane-session;' "$desktop" || fail "zorvane.desktop names no session type"
else
  fail "zorvane.desktop is not installed"
fi

# The session type compiles into a MIME database with its globs and magic.
mime="$prefix/share/mime"
if update-mime-database "$mime" 2>/dev/null; then
  grep -q ':application/x-zorvane-session:\*\.zvq$' "$mime/globs2" || fail "no *.zvq glob in the MIME database"
  [ -f "$mime/application/x-zorvane-session.xml" ] || fail "no session type in the MIME database"
else
  fail "update-mime-database rejects the installed MIME package"
fi

[ "$failures" -eq 0 ] || exit 1
echo "installed tree in $prefix is complete"
