#!/bin/sh
# SPDX-License-Identifier: MIT
# debian_check.sh [SOURCE_DIR]
# The Debian package as a distribution builds it, from clean clones of the
# checkout's last commit, in a scratch folder, since dpkg-buildpackage
# writes its results beside the source tree:
#   1. dpkg-buildpackage -us -uc makes the source and binary packages and
#      runs the tests on the way;
#   2. lintian --pedantic on the .changes finds no error and no warning
#      (initial-upload-closes-no-bugs aside: there is no bug to close);
#   3. hardening-check finds the packaged program a PIE, with the stack
#      protector, read-only relocations and immediate binding;
#   4. a clone at another path, and a tree from git archive (no history,
#      built under umask 077), give byte-identical .deb files;
#   5. dpkg-buildpackage -a i386 -Pnocheck -B makes an i386 package whose
#      program is 32-bit x86, and runs where the host runs i386 programs.
# The second and third builds and the i386 one make the binary packages
# only, with nocheck: the tests ran in the first. Every failure stops the
# script with a FAIL line; CI runs it.
set -eu
. "$(dirname "$0")/lib.sh"
source=$(cd "${1:-$(dirname "$0")/../../..}" && pwd)

for tool in dpkg-buildpackage:dpkg-dev dh:debhelper lintian:lintian hardening-check:devscripts \
  git:git readelf:binutils; do
  command -v "${tool%%:*}" >/dev/null 2>&1 ||
    fail "${tool%%:*} (Debian package ${tool#*:}) is not installed"
done
version=$(dpkg-parsechangelog -l "$source/debian/changelog" -SVersion)
arch=$(dpkg --print-architecture)
work=$(mktemp -d "${TMPDIR:-/tmp}/tavlen-debian.XXXXXX")
trap 'rm -rf "$work"' EXIT
log() { printf '== %s\n' "$*"; }

# build DIR OPTIONS...: dpkg-buildpackage in DIR, its log beside it; the
# nocheck profile comes with the build option of that name.
build() {
  dir=$1
  shift
  options=${DEB_BUILD_OPTIONS:-}
  case " $* " in
    *" -Pnocheck "*) options="${options:+$options }nocheck" ;;
  esac
  if ! (cd "$dir" && DEB_BUILD_OPTIONS=$options dpkg-buildpackage -us -uc "$@") >"$dir.log" 2>&1; then
    tail -n 60 "$dir.log"
    fail "dpkg-buildpackage $* in $dir failed (log above)"
  fi
}

log "1. full build from a clone at $work/one/tavlen"
mkdir -p "$work/one" "$work/second/place" "$work/archive" "$work/i386"
git clone -q "$source" "$work/one/tavlen"
build "$work/one/tavlen"
for file in tavlen_$version.dsc tavlen_$version.tar.xz tavlen_${version}_$arch.buildinfo \
  tavlen_${version}_$arch.changes tavlen_${version}_$arch.deb tavlen-dbgsym_${version}_$arch.deb; do
  [ -f "$work/one/$file" ] || fail "the full build made no $file"
done
grep -Eq '^100% tests passed, 0 tests failed out of [1-9]' "$work/one/tavlen.log" ||
  fail "the full build did not run and pass the tests"
grep -E '^100% tests passed|^Total Test time' "$work/one/tavlen.log"

log "2. lintian --pedantic"
lint_clean "$work/one/tavlen_${version}_$arch.changes" "$work/lintian.log"

log "3. hardening-check"
mkdir "$work/unpacked"
dpkg-deb -x "$work/one/tavlen_${version}_$arch.deb" "$work/unpacked"
# Fortification and control-flow marking cannot be credited: tavlen calls
# read and memmove only with sizes the compiler does not know, and
# Debian 12's start files carry no control-flow marking, so no program
# linked with them does.
hardening-check --nofortify --nocfprotection "$work/unpacked/usr/bin/tavlen" ||
  fail "hardening-check found an unhardened part"
for feature in 'Position Independent Executable: yes' 'Stack protected: yes' \
  'Read-only relocations: yes' 'Immediate binding: yes'; do
  hardening-check "$work/unpacked/usr/bin/tavlen" | grep -qF "$feature" || fail "hardening-check: no '$feature'"
done

log "4. reproducible: a clone at another path, and a git archive tree under umask 077"
git clone -q "$source" "$work/second/place/src"
build "$work/second/place/src" -b -Pnocheck
(
  umask 077
  mkdir "$work/archive/tavlen-$version"
  git -C "$source" archive HEAD | tar -xf - -C "$work/archive/tavlen-$version"
  build "$work/archive/tavlen-$version" -b -Pnocheck
)
for deb in tavlen_${version}_$arch.deb tavlen-dbgsym_${version}_$arch.deb; do
  for other in "$work/second/place" "$work/archive"; do
    if ! cmp "$work/one/$deb" "$other/$deb"; then
      if command -v diffoscope >/dev/null 2>&1; then
        diffoscope "$work/one/$deb" "$other/$deb" || true
      fi
      fail "$deb differs between $work/one and $other"
    fi
  done
  echo "$deb: $(sha256sum <"$work/one/$deb" | cut -c1-64), the same in all three builds"
done

log "5. cross build for i386"
if ! (cd "$work/one/tavlen" && dpkg-checkbuilddeps -a i386 -Pnocheck) >"$work/i386.deps" 2>&1; then
  cat "$work/i386.deps"
  fail "the i386 build needs: dpkg --add-architecture i386; apt-get install crossbuild-essential-i386 libc6-dev:i386 libstdc++-12-dev:i386"
fi
git clone -q "$source" "$work/i386/tavlen"
build "$work/i386/tavlen" -a i386 -Pnocheck -B
deb=$work/i386/tavlen_${version}_i386.deb
[ -f "$deb" ] || fail "the i386 build made no $deb"
[ "$(dpkg-deb -f "$deb" Architecture)" = i386 ] || fail "$deb is for $(dpkg-deb -f "$deb" Architecture)"
mkdir "$work/i386/unpacked"
dpkg-deb -x "$deb" "$work/i386/unpacked"
bin=$work/i386/unpacked/usr/bin/tavlen
header=$(readelf -h "$bin")
printf '%s\n' "$header" | grep -Eq 'Class: +ELF32' || fail "the i386 program is not 32-bit"
printf '%s\n' "$header" | grep -Eq 'Machine: +Intel 80386' || fail "the i386 program is not for x86"
echo "tavlen_${version}_i386.deb: $(printf '%s\n' "$header" | sed -n 's/^ *Class: *//p'), $(printf '%s\n' "$header" | sed -n 's/^ *Machine: *//p'), Depends: $(dpkg-deb -f "$deb" Depends)"
if [ -e /lib/ld-linux.so.2 ]; then
  expect_run "$bin" "$work/i386/run-wraps" '1096628\r\n' '-2147479849\r\n' '' 0
  echo "the i386 program runs: 1096628 gives -2147479849"
else
  echo "no i386 loader here (/lib/ld-linux.so.2): the i386 program is not run"
fi
log "the Debian package checks passed"
