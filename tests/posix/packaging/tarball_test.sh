#!/bin/sh
# SPDX-License-Identifier: MIT
# tarball_test.sh CPACK BUILD_DIR WORK_DIR VERSION SOURCE_DIR
# cpack makes the tarball alone, with exactly the program, its page,
# copyright and changelog, every entry root's, with the modes of an install
# and dated SOURCE_DATE_EPOCH, or without it the date of debian/changelog's
# newest entry; the program unpacked from it runs, and the page's line
# removes it again; cpack -G DEB refuses.
set -eu
. "$(dirname "$0")/../../packaging/lib.sh"
cpack=$1 build=$2 work=$3 version=$4 source=$5

rm -rf "$work"
mkdir -p "$work"
"$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
tgz=tavlen-$version-Linux.tar.gz
(cd "$work/out" && ls -1 | grep -vx _CPack_Packages || true) >"$work/made"
echo "$tgz" | diff -u - "$work/made" || fail "cpack made other files than the tarball"
tgz=$work/out/$tgz

tar -tvzf "$tgz" | awk '{ print $1, $2, $6 }' | sort >"$work/tgz.list"
top=tavlen-$version-Linux
sort >"$work/tgz.list.expected" <<LIST
drwxr-xr-x root/root $top/
drwxr-xr-x root/root $top/bin/
-rwxr-xr-x root/root $top/bin/tavlen
drwxr-xr-x root/root $top/share/
drwxr-xr-x root/root $top/share/doc/
drwxr-xr-x root/root $top/share/doc/tavlen/
-rw-r--r-- root/root $top/share/doc/tavlen/changelog.gz
-rw-r--r-- root/root $top/share/doc/tavlen/copyright
drwxr-xr-x root/root $top/share/man/
drwxr-xr-x root/root $top/share/man/man1/
-rw-r--r-- root/root $top/share/man/man1/tavlen.1.gz
LIST
diff -u "$work/tgz.list.expected" "$work/tgz.list" || fail "the tarball holds other files"

if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
  epoch=$SOURCE_DATE_EPOCH
else
  epoch=$(date -d "$(changelog_date "$source/debian/changelog")" +%s) ||
    fail "the changelog's date does not parse"
fi
stamp=$(TZ=UTC0 date -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
TZ=UTC0 tar -tvzf "$tgz" --full-time | grep -v " $stamp " &&
  fail "these tarball entries are not dated $stamp (epoch $epoch)"

# Unpacked under a prefix as docs/packaging.md says, without its top
# folder, into a prefix whose own folders stay as they were.
prefix=$work/prefix
mkdir -p "$prefix/bin" "$prefix/share"
chmod 0750 "$prefix/bin"
line=$(grep -m 1 '^sudo tar -C /usr/local ' "$source/docs/packaging.md") ||
  fail "docs/packaging.md gives no 'sudo tar -C /usr/local' line"
command=$(printf '%s\n' "${line#sudo }" |
  sed -e "s| /usr/local | '$prefix' |" -e "s| build/release/packages/$top.tar.gz\$| '$tgz'|")
case $command in
  *"'$prefix'"*"'$tgz'") ;;
  *) fail "docs/packaging.md's unpack line is not for /usr/local and the built tarball: $line" ;;
esac
eval "$command" || fail "the page's unpack line failed: $command"
[ ! -e "$prefix/$top" ] || fail "unpacking as the page says leaves the folder $top"
[ "$(stat -c %a "$prefix/bin")" = 750 ] || fail "the unpack changed the mode of the prefix's bin"
[ -f "$prefix/share/man/man1/tavlen.1.gz" ] || fail "no share/man/man1/tavlen.1.gz under the prefix"
gzip -dc "$prefix/share/doc/tavlen/changelog.gz" | cmp -s - "$source/debian/changelog" ||
  fail "the tarball's changelog is not debian/changelog"
check_copyright "$prefix/share/doc/tavlen/copyright" "$source" "$prefix/bin/tavlen"
expect_run "$prefix/bin/tavlen" "$work/run-25" '  25\r\n' '2\r\n' '' 0

# Removed again with the page's line, under the same prefix: none of the
# tarball's files is left, nor the program's own folder under share/doc.
line=$(grep -m 1 '^sudo rm .* /usr/local/bin/tavlen ' "$source/docs/packaging.md") ||
  fail "docs/packaging.md gives no 'sudo rm' line for /usr/local/bin/tavlen"
command=$(printf '%s\n' "${line#sudo }" | sed "s| /usr/local/| '$prefix'/|g")
case $command in *" /usr/local"*) fail "the page's removal line names /usr/local other than as the prefix: $line" ;; esac
eval "$command" || fail "the page's removal line failed: $command"
left=$(find "$prefix" ! -type d)
[ -z "$left" ] || fail "the page's removal line left: $left"
[ ! -e "$prefix/share/doc/tavlen" ] || fail "the page's removal line left share/doc/tavlen"
[ "$(stat -c %a "$prefix/bin")" = 750 ] || fail "the removal changed the prefix's bin"

# The Debian package is dpkg-buildpackage's: cpack refuses to make one,
# which would carry the host's architecture whatever the build's target.
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >"$work/cpack-deb.log" 2>&1 &&
  fail "cpack -G DEB made a package"
grep -q 'dpkg-buildpackage' "$work/cpack-deb.log" || { cat "$work/cpack-deb.log"; fail "cpack -G DEB failed otherwise"; }
[ -z "$(find "$work/deb" -name '*.deb' 2>/dev/null)" ] || fail "cpack -G DEB left a .deb"
