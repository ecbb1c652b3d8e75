#!/bin/sh
# SPDX-License-Identifier: MIT
# lint_page.sh PAGE: the generated manual page has nothing mandoc warns about.
set -eu
. "$(dirname "$0")/lib.sh"
page=$1

if ! command -v mandoc >/dev/null 2>&1; then
  # CI installs mandoc, so there a missing one is a broken setup, not a skip.
  [ "${CI:-}" != true ] || fail "mandoc is not installed"
  echo "mandoc is not installed (Debian package mandoc); not linting"
  exit 77
fi
rc=0
out=$(mandoc -T lint -W warning "$page" 2>&1) || rc=$?
if [ "$rc" -ne 0 ] || [ -n "$out" ]; then
  printf '%s\n' "$out"
  fail "mandoc -T lint -W warning exited $rc"
fi
