#!/bin/sh
# SPDX-License-Identifier: MIT
# deb_test.sh SOURCE_DIR WORK_DIR VERSION
# dpkg-buildpackage, on a copy of the source tree (its files known to git, or
# outside a checkout everything but the build folders), builds the binary
# packages from debian/ with the nocheck profile. The DEB holds exactly the
# program, its page, the bundled example, and the copyright and changelog of
# debian/; it is
# for the host's architecture, depends on the C library it loads, and its
# -dbgsym package holds the debugging information of that very program;
# lintian finds no error or warning; dpkg installs it into a scratch root
# (never the real system), and the tavlen there runs.
set -eu
. "$(dirname "$0")/lib.sh"
source=$1 work=$2 version=$3

need dpkg-buildpackage dpkg-dev
need dh debhelper
need lintian lintian
need readelf binutils
rm -rf "$work"
mkdir -p "$work/tavlen"
if [ "$(git -C "$source" rev-parse --show-toplevel 2>/dev/null || true)" = "$(cd "$source" && pwd -P)" ]; then
  (cd "$source" && git ls-files -z --cached --others --exclude-standard |
    tar --null --ignore-failed-read -T - -cf -) | tar -xf - -C "$work/tavlen"
else
  tar -C "$source" --exclude=./.git --exclude='./build*' --exclude='./obj-*' --exclude=./out -cf - . |
    tar -xf - -C "$work/tavlen"
fi
if ! (cd "$work/tavlen" && dpkg-checkbuilddeps -Pnocheck) >"$work/builddeps.log" 2>&1; then
  cat "$work/builddeps.log"
  [ "${CI:-}" != true ] || fail "the build dependencies are not installed"
  echo "SKIP: the build dependencies of debian/control are not installed"
  exit 77
fi
(cd "$work/tavlen" && DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage -us -uc -b -Pnocheck) \
  >"$work/build.log" 2>&1 || { tail -n 40 "$work/build.log"; fail "dpkg-buildpackage failed"; }

arch=$(dpkg --print-architecture)
deb=$work/tavlen_${version}_$arch.deb
dbgsym=$work/tavlen-dbgsym_${version}_$arch.deb
changes=$work/tavlen_${version}_$arch.changes
(cd "$work" && find . -mindepth 1 -maxdepth 1 ! -name tavlen | sed 's|^\./||' | LC_ALL=C sort) >"$work/made"
LC_ALL=C sort >"$work/made.expected" <<MADE
build.log
builddeps.log
made
${deb#"$work/"}
${dbgsym#"$work/"}
${changes#"$work/"}
tavlen_${version}_$arch.buildinfo
MADE
diff -u "$work/made.expected" "$work/made" || fail "dpkg-buildpackage made other files"

# Mode, owner and path of every entry. debhelper installs the copyright and
# the changelog; the build's install rules must not bring them a second time.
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
drwxr-xr-x root/root ./usr/share/doc/tavlen/examples/
-rw-r--r-- root/root ./usr/share/doc/tavlen/examples/tavlen.in
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man1/
-rw-r--r-- root/root ./usr/share/man/man1/tavlen.1.gz
LIST
diff -u "$work/deb.list.expected" "$work/deb.list" || fail "the DEB holds other files"
mkdir "$work/unpacked"
dpkg-deb -x "$deb" "$work/unpacked"
doc=$work/unpacked/usr/share/doc/tavlen
gzip -dc "$doc/changelog.gz" | cmp -s - "$source/debian/changelog" ||
  fail "the DEB's changelog is not debian/changelog"
cmp -s "$doc/copyright" "$source/debian/copyright" || fail "the DEB's copyright is not debian/copyright"

while IFS='|' read -r package field value; do
  got=$(dpkg-deb -f "$package" "$field")
  [ "$got" = "$value" ] || fail "${package#"$work/"}: $field is '$got', expected '$value'"
done <<FIELDS
$deb|Package|tavlen
$deb|Version|$version
$deb|Architecture|$arch
$deb|Section|utils
$deb|Maintainer|tavlen maintainers <maintainers@users.noreply.c-seed-2d1a4780.example>
$dbgsym|Package|tavlen-dbgsym
$dbgsym|Depends|tavlen (= $version)
FIELDS
depends=$(dpkg-deb -f "$deb" Depends)
printf '%s\n' "$depends" | grep -Eq '(^|, )libc6 \(>= [0-9.]+\)(,|$)' ||
  fail "Depends is '$depends', without the C library"

# The program loads the shared C library, and the dbgsym package holds the
# debugging information under its build ID.
bin=$work/unpacked/usr/bin/tavlen
readelf -lW "$bin" | grep -q 'Requesting program interpreter' || fail "the DEB's program is not dynamic"
readelf -d "$bin" | grep -q '(NEEDED).*\[libc\.so\.6\]' || fail "the DEB's program does not load libc.so.6"
id=$(readelf -n "$bin" | sed -n 's/^ *Build ID: *//p')
[ -n "$id" ] || fail "the DEB's program has no build ID"
rest=${id#??}
debug=./usr/lib/debug/.build-id/${id%"$rest"}/$rest.debug
dpkg-deb -c "$dbgsym" | awk '{ print $6 }' | grep -qx "$debug" || fail "tavlen-dbgsym has no $debug"

lint_clean "$changes" "$work/lintian.log"

# A scratch dpkg database that knows only the host's own records of the
# packages the DEB depends on, so dpkg checks Depends for real: the install
# below is not forced past a missing or too new dependency. On a multiarch
# host a package of Multi-Arch: same is installed once per architecture,
# so the record asked for is the one of the DEB's architecture.
root=$work/root
admin=$root/var/lib/dpkg
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
: >"$admin/available"
: >"$admin/status"
for pkg in $(printf '%s\n' "$depends" | tr ',|' '\n\n' | sed 's/(.*//; s/:.*//'); do
  if dpkg-query -s "$pkg:$arch" >"$work/record" 2>/dev/null ||
    dpkg-query -s "$pkg" >"$work/record" 2>/dev/null; then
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
expect_run "$root/usr/bin/tavlen" "$work/run-25" '  25\r\n' '2\r\n' '' 0
expect_run "$root/usr/bin/tavlen" "$work/run-absent" - - 'Runtime error 002 at 0000:0010.\r\n' 2
