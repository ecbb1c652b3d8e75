#!/bin/sh
# SPDX-License-Identifier: MIT
# lint_page.sh PAGE: the generated manual page has nothing mandoc warns about.
set -eu
. "$(dirname "$0")/../../packaging/lib.sh"
page=$1

need mandoc mandoc
rc=0
out=$(mandoc -T lint -W warning "$page" 2>&1) || rc=$?
if [ "$rc" -ne 0 ] || [ -n "$out" ]; then
  printf '%s\n' "$out"
  fail "mandoc -T lint -W warning exited $rc"
fi
