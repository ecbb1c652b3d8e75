#!/bin/sh
# SPDX-License-Identifier: MIT
# cpack_test.sh CPACK BUILD_DIR WORK_DIR VERSION SOURCE_DIR LINK_MODE CROSSCOMPILING
# cpack makes the DEB and the tarball with exactly the program, its page,
# copyright and changelog (and in the DEB, for a static program, the
# lintian override); the DEB's control fields are right, its Depends
# matches how the program is linked, its Installed-Size is what
# dpkg-gencontrol counts, every entry is root's and dated
# SOURCE_DATE_EPOCH, and it installs with dpkg into a scratch root (never
# the real system) where its tavlen runs.
set -eu
. "$(dirname "$0")/lib.sh"
cpack=$1 build=$2 work=$3 version=$4 source=$5 link=$6 cross=$7
command -v dpkg-deb >/dev/null 2>&1 || fail "dpkg-deb is not installed"
command -v readelf >/dev/null 2>&1 || fail "readelf (binutils) is not installed"
command -v dpkg-gencontrol >/dev/null 2>&1 || fail "dpkg-gencontrol (dpkg-dev) is not installed"

rm -rf "$work"
mkdir -p "$work"
"$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack failed"; }

arch=$(dpkg --print-architecture)
deb=tavlen_${version}_$arch.deb
tgz=tavlen-$version-Linux.tar.gz
(cd "$work/out" && ls -1 | grep -vx _CPack_Packages || true) >"$work/made"
printf '%s\n' "$tgz" "$deb" >"$work/made.expected"
diff -u "$work/made.expected" "$work/made" || fail "cpack made other files than the DEB and the tarball"
deb=$work/out/$deb
tgz=$work/out/$tgz

# Mode, owner and path of every entry.
dpkg-deb -c "$deb" | awk '{ print $1, $2, $6 }' | sort >"$work/deb.list"
sort >"$work/deb.list.expected" <<LIST
drwxr-xr-x root/root ./
drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/tavlen
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/tavlen/
-rw-r--r-- root/root ./usr/share/doc/tavlen/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/tavlen/copyright
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man1/
-rw-r--r-- root/root ./usr/share/man/man1/tavlen.1.gz
LIST
if [ "$link" != dynamic ]; then
  sort -o "$work/deb.list.expected" - "$work/deb.list.expected" <<LIST
drwxr-xr-x root/root ./usr/share/lintian/
drwxr-xr-x root/root ./usr/share/lintian/overrides/
-rw-r--r-- root/root ./usr/share/lintian/overrides/tavlen
LIST
fi
diff -u "$work/deb.list.expected" "$work/deb.list" || fail "the DEB holds other files"

# Every time stamp is SOURCE_DATE_EPOCH, which cpack takes from the last
# commit, or from the changelog outside a git checkout, when it is not set.
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
  epoch=$SOURCE_DATE_EPOCH
elif [ "$(git -c safe.directory="$source" -C "$source" rev-parse --show-toplevel 2>/dev/null || true)" = \
  "$(cd "$source" && pwd -P)" ]; then
  epoch=$(git -c safe.directory="$source" -C "$source" log -1 --format=%ct)
else
  epoch=$(dpkg-parsechangelog -l "$source/packaging/changelog" -STimestamp)
fi
stamp=$(TZ=UTC0 date -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
dpkg-deb --fsys-tarfile "$deb" | TZ=UTC0 tar -tv --full-time >"$work/deb.times"
dpkg-deb --ctrl-tarfile "$deb" | TZ=UTC0 tar -tv --full-time >>"$work/deb.times"
grep -v " $stamp " "$work/deb.times" && fail "these DEB entries are not dated $stamp (SOURCE_DATE_EPOCH $epoch)"

# Installed-Size is what dpkg-gencontrol, the oracle, counts for the tree.
unpacked=$work/unpacked
mkdir -p "$unpacked/debian"
dpkg-deb -x "$deb" "$unpacked/debian/tavlen"
cat >"$unpacked/debian/control" <<CONTROL
Source: tavlen
Maintainer: tavlen maintainers <maintainers@users.noreply.c-seed-2d1a4780.example>

Package: tavlen
Architecture: any
Description: x
 x
CONTROL
cp "$source/packaging/changelog" "$unpacked/debian/changelog"
size=$(cd "$unpacked" && dpkg-gencontrol -ptavlen -Pdebian/tavlen -O 2>/dev/null | sed -n 's/^Installed-Size: //p')
[ -n "$size" ] || fail "dpkg-gencontrol gave no Installed-Size"
got=$(dpkg-deb -f "$deb" Installed-Size)
[ "$got" = "$size" ] || fail "Installed-Size is $got, dpkg-gencontrol counts $size"

# The changelog's newest entry is this version.
changelog_version=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/tavlen/changelog.gz |
  gzip -dc | dpkg-parsechangelog -l - -SVersion)
[ "$changelog_version" = "$version" ] ||
  fail "the changelog's newest entry is $changelog_version, the package $version"

# A static program names the glibc it was linked with.
built_using=$(dpkg-deb -f "$deb" Built-Using)
if [ "$link" = dynamic ]; then
  [ -z "$built_using" ] || fail "a dynamic program has Built-Using '$built_using'"
elif [ "$cross" = FALSE ]; then
  expected=$(dpkg-query -W -f='${source:Package} (= ${source:Version})' libc6-dev)
  [ "$built_using" = "$expected" ] || fail "Built-Using is '$built_using', expected '$expected'"
else
  # A cross C library comes from a source package of its own.
  printf '%s\n' "$built_using" | grep -Eqx '[a-z0-9][a-z0-9.+-]+ \(= [0-9][^ )]*\)' ||
    fail "Built-Using is '$built_using', not one source package and its version"
fi

while IFS='|' read -r field value; do
  got=$(dpkg-deb -f "$deb" "$field")
  [ "$got" = "$value" ] || fail "DEB field $field is '$got', expected '$value'"
done <<FIELDS
Package|tavlen
Version|$version
Section|utils
Maintainer|tavlen maintainers <maintainers@users.noreply.c-seed-2d1a4780.example>
Architecture|$arch
FIELDS
[ -n "$(dpkg-deb -f "$deb" Description | head -n 1)" ] || fail "the DEB has no description"

# Mode, owner and path of every entry, and the time stamp.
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
TZ=UTC0 tar -tvzf "$tgz" --full-time | grep -v " $stamp " &&
  fail "these tarball entries are not dated $stamp (SOURCE_DATE_EPOCH $epoch)"

# A scratch dpkg database that knows only the host's own records of the
# packages the DEB depends on, so dpkg checks Depends for real: the install
# below is not forced past a missing or too new dependency.
root=$work/root
admin=$root/var/lib/dpkg
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
: >"$admin/available"
: >"$admin/status"
depends=$(dpkg-deb -f "$deb" Depends)
for pkg in $(printf '%s\n' "$depends" | tr ',|' '\n\n' | sed 's/(.*//; s/:.*//'); do
  if dpkg-query -s "$pkg" >"$work/record" 2>/dev/null; then
    cat "$work/record" >>"$admin/status"
    echo >>"$admin/status"
  fi
done
as_user=
[ "$(id -u)" -eq 0 ] || as_user=--force-not-root
# shellcheck disable=SC2086  # as_user is one option or none
# --log keeps dpkg from appending to the host's /var/log/dpkg.log.
dpkg --root="$root" --log="$work/dpkg-actions.log" $as_user -i "$deb" >"$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log"; fail "dpkg -i into the scratch root failed"; }
state=$(dpkg-query --root="$root" -W -f='${Status} ${Version}' tavlen)
[ "$state" = "install ok installed $version" ] || fail "dpkg reports tavlen as '$state'"

bin=$root/usr/bin/tavlen
# Any shared library the program loads must come from a declared package; a
# static program needs none.
if readelf -d "$bin" | grep -q '(NEEDED)'; then
  printf '%s\n' "$depends" | grep -Eq '(^|[ ,])libc6( |,|$)' ||
    fail "the program is dynamically linked but Depends is '$depends'"
else
  [ -z "$depends" ] || fail "the program is statically linked but Depends is '$depends'"
fi

expect_run "$bin" "$work/run-25" '  25\r\n' '2\r\n' '' 0
