#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the Debian package with dpkg-buildpackage and judges it.
#
# deb_test.sh SOURCE_DIR WORK_DIR VERSION PLATFORM    (ctest: package.deb)
#   on a copy of the source tree as it is (its files known to git, or
#   outside a checkout everything but the build folders), the binary
#   packages only, with the nocheck profile, for the platform layer
#   PLATFORM, the one of the build the test belongs to (debian/rules takes
#   it from TAVLEN_PLATFORM in the environment).
# deb_test.sh --full [SOURCE_DIR]               (CI)
#   as a distribution builds it, from clean clones of the checkout's last
#   commit in a scratch folder: the source and binary packages with the
#   tests run on the way; then hardening-check; then a git archive tree
#   at another path, without .git, built under umask 077, which must give
#   byte-identical DEBs; then a cross build for i386. Before the first
#   build it checks that dpkg knows the i386 architecture and that the
#   cross build's packages are installed, and names the commands that
#   add what is missing. These are the distribution's builds: the
#   platform layer is the one the target system picks.
#
# Either way the DEB is judged: it holds exactly the program, its page, the
# bundled example, and the copyright and changelog of debian/; its fields
# are those of debian/control (Multi-Arch: foreign among them), for the
# host's architecture, depending on the C library it loads; its -dbgsym
# package holds the debugging information of that very program; lintian
# --pedantic finds no error or warning; dpkg installs it into a scratch
# root (never the real system), also as an ordinary user, and the tavlen
# there runs. Every failure stops the script with a FAIL line.
set -eu
. "$(dirname "$0")/../../packaging/lib.sh"
full=false
if [ "${1:-}" = --full ]; then
  full=true
  CI=true  # a missing tool is a failure here, never a skip
  source=$(cd "${2:-$(dirname "$0")/../../..}" && pwd)
  work=$(mktemp -d "${TMPDIR:-/tmp}/tavlen-debian.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  unset TAVLEN_PLATFORM
else
  source=$1 work=$2 version=$3
  TAVLEN_PLATFORM=$4
  export TAVLEN_PLATFORM
fi

need dpkg-buildpackage dpkg-dev
need dh debhelper
need lintian lintian
need readelf binutils
if $full; then
  need hardening-check devscripts
  need git git
  version=$(dpkg-parsechangelog -l "$source/debian/changelog" -SVersion)
fi
arch=$(dpkg --print-architecture)
# The cross build for i386 needs the architecture known to dpkg and its
# packages installed; dpkg-checkbuilddeps -a i386 does not look at either,
# so the script does, before the first build.
i386_packages='crossbuild-essential-i386 libc6-dev:i386 libstdc++-12-dev:i386'
if $full && [ "$arch" != i386 ]; then
  i386_steps=
  missing=
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    i386_steps='sudo dpkg --add-architecture i386 && sudo apt-get update && '
    missing='the i386 architecture'
  fi
  for package in $i386_packages; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing="${missing:+$missing, }$package"
  done
  if [ -n "$missing" ]; then
    fail "the i386 build needs $missing; run:" \
      "${i386_steps}sudo apt-get install --no-install-recommends $i386_packages"
  fi
fi
log() { printf '== %s\n' "$*"; }

# build DIR OPTIONS...: dpkg-buildpackage in DIR, its log beside it; the
# nocheck profile comes with the build option of that name. As on Debian's
# build machines, it builds and runs the tests with a job a core unless
# DEB_BUILD_OPTIONS says otherwise: without parallel=N, debhelper runs one.
build() {
  dir=$1
  shift
  options=${DEB_BUILD_OPTIONS:-}
  case " $options " in
    *" parallel="*) ;;
    *) options="${options:+$options }parallel=$(nproc)" ;;
  esac
  case " $* " in
    *" -Pnocheck "*) options="${options:+$options }nocheck" ;;
  esac
  if ! (cd "$dir" && DEB_BUILD_OPTIONS=$options dpkg-buildpackage -us -uc "$@") >"$dir.log" 2>&1; then
    tail -n 60 "$dir.log"
    fail "dpkg-buildpackage $* in $dir failed (log above)"
  fi
}

# made DIR FILE...: dpkg-buildpackage wrote exactly FILE... into DIR,
# beside the tree tavlen/ and its log.
made() {
  dir=$1
  shift
  (cd "$dir" && find . -mindepth 1 -maxdepth 1 ! -name tavlen ! -name tavlen.log | sed 's|^\./||' |
    LC_ALL=C sort) >"$dir/../made"
  printf '%s\n' "$@" | LC_ALL=C sort | diff -u - "$dir/../made" || fail "dpkg-buildpackage made other files"
}

# judge DIR JUDGE_DIR: the packages dpkg-buildpackage wrote into DIR.
judge() {
  deb=$1/tavlen_${version}_$arch.deb
  dbgsym=$1/tavlen-dbgsym_${version}_$arch.deb
  changes=$1/tavlen_${version}_$arch.changes
  at=$2
  mkdir -p "$at"

  # Mode, owner and path of every entry. debhelper installs the copyright
  # and the changelog; the build's install rules must not bring them a
  # second time.
  dpkg-deb -c "$deb" | awk '{ print $1, $2, $6 }' | sort >"$at/deb.list"
  sort >"$at/deb.list.expected" <<LIST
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
  diff -u "$at/deb.list.expected" "$at/deb.list" || fail "the DEB holds other files"
  mkdir "$at/unpacked"
  dpkg-deb -x "$deb" "$at/unpacked"
  doc=$at/unpacked/usr/share/doc/tavlen
  gzip -dc "$doc/changelog.gz" | cmp -s - "$source/debian/changelog" ||
    fail "the DEB's changelog is not debian/changelog"

  while IFS='|' read -r package field value; do
    got=$(dpkg-deb -f "$package" "$field")
    [ "$got" = "$value" ] || fail "${package##*/}: $field is '$got', expected '$value'"
  done <<FIELDS
$deb|Package|tavlen
$deb|Version|$version
$deb|Architecture|$arch
$deb|Multi-Arch|foreign
$deb|Section|utils
$deb|Maintainer|tavlen maintainers <maintainers@users.noreply.c-seed-2d1a4780.example>
$dbgsym|Package|tavlen-dbgsym
$dbgsym|Depends|tavlen (= $version)
FIELDS
  depends=$(dpkg-deb -f "$deb" Depends)
  printf '%s\n' "$depends" | grep -Eq '(^|, )libc6 \(>= [0-9.]+\)(,|$)' ||
    fail "Depends is '$depends', without the C library"

  # The program loads the shared C library, and the dbgsym package holds
  # the debugging information under its build ID.
  bin=$at/unpacked/usr/bin/tavlen
  readelf -lW "$bin" | grep -q 'Requesting program interpreter' || fail "the DEB's program is not dynamic"
  # A dynamic program's copyright is debian/copyright as it stands.
  check_copyright "$doc/copyright" "$source" "$bin"
  readelf -d "$bin" | grep -q '(NEEDED).*\[libc\.so\.6\]' || fail "the DEB's program does not load libc.so.6"
  id=$(readelf -n "$bin" | sed -n 's/^ *Build ID: *//p')
  [ -n "$id" ] || fail "the DEB's program has no build ID"
  rest=${id#??}
  debug=./usr/lib/debug/.build-id/${id%"$rest"}/$rest.debug
  dpkg-deb -c "$dbgsym" | awk '{ print $6 }' | grep -qx "$debug" || fail "tavlen-dbgsym has no $debug"

  lint_clean "$changes" "$at/lintian.log"

  # A scratch dpkg database that knows only the host's own records of the
  # packages the DEB depends on, so dpkg checks Depends for real: the
  # install below is not forced past a missing or too new dependency. On a
  # multiarch host a package of Multi-Arch: same is installed once per
  # architecture, so the record asked for is the one of the DEB's
  # architecture.
  root=$at/root
  admin=$root/var/lib/dpkg
  mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
  : >"$admin/available"
  : >"$admin/status"
  for pkg in $(printf '%s\n' "$depends" | tr ',|' '\n\n' | sed 's/(.*//; s/:.*//'); do
    if dpkg-query -s "$pkg:$arch" >"$at/record" 2>/dev/null ||
      dpkg-query -s "$pkg" >"$at/record" 2>/dev/null; then
      cat "$at/record" >>"$admin/status"
      echo >>"$admin/status"
    fi
  done
  as_user=
  [ "$(id -u)" -eq 0 ] || as_user=--force-not-root
  # dpkg wants ldconfig and start-stop-daemon on PATH, which live in
  # /usr/sbin and /sbin, outside an ordinary user's PATH on Debian. --log
  # keeps dpkg from appending to the host's /var/log/dpkg.log.
  # shellcheck disable=SC2086  # as_user is one option or none
  PATH=$PATH:/usr/sbin:/sbin dpkg --root="$root" --log="$at/dpkg-actions.log" $as_user -i "$deb" \
    >"$at/dpkg.log" 2>&1 || { cat "$at/dpkg.log"; fail "dpkg -i into the scratch root failed"; }
  state=$(dpkg-query --root="$root" -W -f='${Status} ${Version}' tavlen)
  [ "$state" = "install ok installed $version" ] || fail "dpkg reports tavlen as '$state'"
  expect_run "$root/usr/bin/tavlen" "$at/run-25" '  25\r\n' '2\r\n' '' 0
  expect_run "$root/usr/bin/tavlen" "$at/run-absent" - - 'Runtime error 002 at 0000:0010.\r\n' 2
  # The package's own autopkgtest, on the program it installed here.
  mkdir -p "$at/autopkgtest"
  AUTOPKGTEST_TMP=$at/autopkgtest TAVLEN=$root/usr/bin/tavlen sh "$source/debian/tests/cases" \
    >"$at/autopkgtest.log" 2>&1 || { cat "$at/autopkgtest.log"; fail "debian/tests/cases failed"; }
}

if ! $full; then
  rm -rf "$work"
  mkdir -p "$work/out/tavlen"
  if [ "$(git -C "$source" rev-parse --show-toplevel 2>/dev/null || true)" = "$(cd "$source" && pwd -P)" ]; then
    (cd "$source" && git ls-files -z --cached --others --exclude-standard |
      tar --null --ignore-failed-read -T - -cf -) | tar -xf - -C "$work/out/tavlen"
  else
    tar -C "$source" --exclude=./.git --exclude='./build*' --exclude='./obj-*' --exclude=./out -cf - . |
      tar -xf - -C "$work/out/tavlen"
  fi
  if ! (cd "$work/out/tavlen" && dpkg-checkbuilddeps -Pnocheck) >"$work/builddeps.log" 2>&1; then
    cat "$work/builddeps.log"
    [ "${CI:-}" != true ] || fail "the build dependencies are not installed"
    skip "the build dependencies of debian/control are not installed:" \
      "$(sed -n 's/.*Unmet build dependencies: //p' "$work/builddeps.log")"
  fi
  build "$work/out/tavlen" -b -Pnocheck
  built_for "$work/out/tavlen.log" "$TAVLEN_PLATFORM"
  made "$work/out" "tavlen_${version}_$arch.deb" "tavlen-dbgsym_${version}_$arch.deb" \
    "tavlen_${version}_$arch.changes" "tavlen_${version}_$arch.buildinfo"
  judge "$work/out" "$work/judged"
  exit 0
fi

log "1. full build from a clone, made as README.md makes one, at $work/one/tavlen"
mkdir -p "$work/other/place" "$work/i386" "$work/clone"
# README.md's clean clone, made from the source folder in a folder of its
# own, which mktemp makes here; that folder is then this build's.
command=$(grep -o -m 1 '`[^`]*git clone -q \. [^`]*`' "$source/README.md" | tr -d '`')
[ -n "$command" ] || fail "README.md gives no 'git clone -q .' line for a clean clone"
clone=$(cd "$source" && TMPDIR=$work/clone && export TMPDIR && eval "$command" >&2 && pwd) ||
  fail "README.md's clone line failed: $command"
[ "$(git -C "$clone" rev-parse HEAD)" = "$(git -C "$source" rev-parse HEAD)" ] ||
  fail "README.md's clone line does not leave its shell in a clone of the checkout: $command"
[ "${clone%/*/tavlen}" = "$work/clone" ] && [ "$(ls -A "${clone%/*}")" = tavlen ] ||
  fail "README.md's clone line does not clone into tavlen in a folder of its own from mktemp: $command"
mv "${clone%/*}" "$work/one"
build "$work/one/tavlen"
made "$work/one" "tavlen_$version.dsc" "tavlen_$version.tar.xz" "tavlen_${version}_$arch.buildinfo" \
  "tavlen_${version}_$arch.changes" "tavlen_${version}_$arch.deb" "tavlen-dbgsym_${version}_$arch.deb"
grep -Eq '^100% tests passed, 0 tests failed out of [1-9]' "$work/one/tavlen.log" ||
  fail "the full build did not run and pass the tests"
# What the build leaves in the tree is ignored by git, so the clone stays
# clean for the next commit.
git -C "$work/one/tavlen" status --porcelain >"$work/one/status"
[ ! -s "$work/one/status" ] || { cat "$work/one/status"; fail "the build leaves files git does not ignore"; }
grep -E '^100% tests passed|^Total Test time' "$work/one/tavlen.log"

log "2. the DEB's files, fields, debugging symbols, lintian --pedantic, an install into a scratch root"
judge "$work/one" "$work/judged"

log "3. hardening-check"
# Fortification and control-flow marking cannot be credited: tavlen calls
# read and memmove only with sizes the compiler does not know, and
# Debian 12's start files carry no control-flow marking, so no program
# linked with them does.
bin=$work/judged/unpacked/usr/bin/tavlen
hardening-check --nofortify --nocfprotection "$bin" || fail "hardening-check found an unhardened part"
for feature in 'Position Independent Executable: yes' 'Stack protected: yes' \
  'Read-only relocations: yes' 'Immediate binding: yes'; do
  hardening-check "$bin" | grep -qF "$feature" || fail "hardening-check: no '$feature'"
done

log "4. reproducible: a git archive tree at another path, without .git, under umask 077"
# One build that differs from the first in all three ways at once: the
# path, the tree (no .git) and the umask. Any one of them that reached the
# packages would make them differ, and diffoscope shows where.
(
  umask 077
  mkdir "$work/other/place/tavlen-$version"
  git -C "$source" archive HEAD | tar -xf - -C "$work/other/place/tavlen-$version"
  build "$work/other/place/tavlen-$version" -b -Pnocheck
)
for deb in tavlen_${version}_$arch.deb tavlen-dbgsym_${version}_$arch.deb; do
  if ! cmp "$work/one/$deb" "$work/other/place/$deb"; then
    if command -v diffoscope >/dev/null 2>&1; then
      diffoscope "$work/one/$deb" "$work/other/place/$deb" || true
    fi
    fail "$deb differs between $work/one and $work/other/place"
  fi
  echo "$deb: $(sha256sum <"$work/one/$deb" | cut -c1-64), the same in both builds"
done

log "5. cross build for i386"
if ! (cd "$work/one/tavlen" && dpkg-checkbuilddeps -a i386 -Pnocheck) >"$work/i386.deps" 2>&1; then
  cat "$work/i386.deps"
  fail "the i386 build dependencies are not met; besides $i386_packages it needs those above"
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
