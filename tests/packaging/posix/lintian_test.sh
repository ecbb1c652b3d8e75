#!/bin/sh
# SPDX-License-Identifier: MIT
# lintian_test.sh CPACK BUILD_DIR WORK_DIR
# lintian, with its default profile, finds nothing of severity error or
# warning in the DEB cpack makes; the tags it shows with -I are in the log.
set -eu
. "$(dirname "$0")/lib.sh"
cpack=$1 build=$2 work=$3

if ! command -v lintian >/dev/null 2>&1; then
  # CI installs lintian, so there a missing one is a broken setup, not a skip.
  [ "${CI:-}" != true ] || fail "lintian is not installed"
  echo "lintian is not installed (Debian package lintian); not checking the DEB"
  exit 77
fi
rm -rf "$work"
mkdir -p "$work"
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
set -- "$work"/out/*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "cpack made no single DEB"

rc=0
lintian -I --fail-on error,warning "$1" >"$work/lintian.log" 2>&1 || rc=$?
cat "$work/lintian.log"
if [ "$rc" -ne 0 ] || grep -Eq '^[EW]: ' "$work/lintian.log"; then
  fail "lintian exited $rc or found errors or warnings"
fi
