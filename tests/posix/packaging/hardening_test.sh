#!/bin/sh
# SPDX-License-Identifier: MIT
# hardening_test.sh PROGRAM CORE_ARCHIVE LINK_MODE BUILD_TYPE PROCESSOR
# The program is hardened the way cmake/Hardening.cmake says: a PIE (a
# static one without a program interpreter, unless it is linked fully
# static), with read-only relocations made at start (GNU_RELRO, BIND_NOW),
# and the product code calls the stack protector's __stack_chk_fail and,
# on x86, is marked for indirect branch tracking and the shadow stack.
# hardening-check (devscripts) checks a dynamic program as well; it takes a
# static PIE for a shared library, hence readelf and nm.
set -eu
. "$(dirname "$0")/../../packaging/lib.sh"
program=$1 core=$2 link=$3 build_type=$4 processor=$5

if [ "$build_type" = None ]; then
  skip "CMAKE_BUILD_TYPE=None takes the flags it is given; nothing is added to check"
fi
for tool in readelf nm; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool (binutils) is not installed"
done

type=$(readelf -h "$program" | sed -n 's/^ *Type: *\([A-Z]*\).*/\1/p')
interpreter=no
readelf -l "$program" | grep -q ' INTERP ' && interpreter=yes
case $link in
  static-pie) expected="DYN no" ;;
  dynamic) expected="DYN yes" ;;
  static) expected="EXEC no" ;;
  *) fail "unknown link mode '$link'" ;;
esac
[ "$type $interpreter" = "$expected" ] ||
  fail "a $link program has ELF type $type and interpreter: $interpreter, expected $expected"
if [ "$link" != dynamic ] && readelf -d "$program" | grep -q '(NEEDED)'; then
  fail "the $link program needs shared libraries"
fi

readelf -lW "$program" | grep -q ' GNU_RELRO ' || fail "no GNU_RELRO segment: relocations stay writable"
# A fully static program has no dynamic section to carry the flag.
if [ "$link" != static ]; then
  readelf -d "$program" | grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' ||
    fail "no BIND_NOW: symbols are bound lazily, after RELRO"
fi

nm "$core" 2>/dev/null | grep -q ' U __stack_chk_fail$' ||
  fail "the product code ($core) never calls __stack_chk_fail: no stack protector"
if [ "$link" = dynamic ]; then
  nm -D "$program" | grep -q ' U __stack_chk_fail' || fail "the program does not import __stack_chk_fail"
else
  nm "$program" | grep -q ' __stack_chk_fail$' || fail "the program holds no __stack_chk_fail"
fi

case $processor in
  x86_64 | amd64 | AMD64 | i?86 | x86)
    # Every object of the product code carries the property -fcf-protection
    # sets; the program as a whole does only if its runtimes do too.
    members=$(ar t "$core" | grep -c '\.o$')
    marked=$(readelf -n "$core" | grep -c 'x86 feature: IBT, SHSTK')
    [ "$members" -gt 0 ] && [ "$marked" -eq "$members" ] ||
      fail "$marked of $members objects in $core are built with -fcf-protection"
    ;;
esac

# hardening-check cannot credit two of the flags here. _FORTIFY_SOURCE
# protects only calls whose buffer size the compiler knows, and tavlen has
# none: read and write are called through the platform seam's pointers,
# memcpy and memmove on sizes known at run time. And the program is marked
# for IBT and SHSTK only when every object linked is, which Debian 12's
# glibc start files are not (hardening-check says the same of /usr/bin/ls).
if [ "$link" = dynamic ]; then
  if command -v hardening-check >/dev/null 2>&1; then
    hardening-check --nofortify --nocfprotection "$program" ||
      fail "hardening-check found an unhardened part"
  else
    [ "${CI:-}" != true ] || fail "hardening-check (devscripts) is not installed"
    echo "hardening-check (devscripts) is not installed; readelf and nm checks only"
  fi
fi
