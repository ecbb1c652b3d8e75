#!/bin/sh
# cpack_test.sh CPACK BUILD_DIR WORK_DIR VERSION
# cpack makes the DEB and the tarball with exactly the program and its page;
# the DEB's control fields are right, its Depends matches how the program is
# linked, and it installs with dpkg into a scratch root (never the real
# system) where its tavlen runs.
set -eu
. "$(dirname "$0")/lib.sh"
cpack=$1 build=$2 work=$3 version=$4
command -v dpkg-deb >/dev/null 2>&1 || fail "dpkg-deb is not installed"
command -v readelf >/dev/null 2>&1 || fail "readelf (binutils) is not installed"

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
drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/tavlen
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man1/
-rw-r--r-- root/root ./usr/share/man/man1/tavlen.1
LIST
diff -u "$work/deb.list.expected" "$work/deb.list" || fail "the DEB holds other files"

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

# Mode and path of every entry; the owner is whoever ran cpack.
tar -tvzf "$tgz" | awk '{ print $1, $6 }' | sort >"$work/tgz.list"
top=tavlen-$version-Linux
sort >"$work/tgz.list.expected" <<LIST
drwxr-xr-x $top/bin/
-rwxr-xr-x $top/bin/tavlen
drwxr-xr-x $top/share/
drwxr-xr-x $top/share/man/
drwxr-xr-x $top/share/man/man1/
-rw-r--r-- $top/share/man/man1/tavlen.1
LIST
diff -u "$work/tgz.list.expected" "$work/tgz.list" || fail "the tarball holds other files"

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
