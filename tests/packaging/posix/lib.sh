# SPDX-License-Identifier: MIT
# Shared by the package tests (sourced, POSIX sh).

fail() {
  printf 'FAIL: %s\n' "$*" >&2
  exit 1
}

# expect_run EXE DIR INPUT OUT STDOUT STATUS
# Runs EXE in a fresh DIR holding tavlen.in made from INPUT ("-" for no
# tavlen.in) and compares the exit status, the bytes on standard output with
# STDOUT and the bytes of tavlen.out with OUT ("-" when the file must not
# exist). INPUT, OUT and STDOUT take the backslash escapes of printf's %b.
expect_run() {
  rm -rf "$2"
  mkdir -p "$2"
  if [ "$3" != - ]; then
    printf '%b' "$3" >"$2/tavlen.in"
  fi
  got_status=0
  (cd "$2" && exec "$1" </dev/null >"$2.stdout") || got_status=$?
  [ "$got_status" -eq "$6" ] || fail "input '$3': exit status $got_status, expected $6"
  printf '%b' "$5" >"$2.stdout.expected"
  cmp -s "$2.stdout.expected" "$2.stdout" ||
    fail "input '$3': standard output was '$(od -An -c "$2.stdout")', expected '$5'"
  if [ "$4" = - ]; then
    [ ! -e "$2/tavlen.out" ] || fail "input '$3': tavlen.out exists"
  else
    [ -f "$2/tavlen.out" ] || fail "input '$3': no tavlen.out"
    printf '%b' "$4" >"$2.out.expected"
    cmp -s "$2.out.expected" "$2/tavlen.out" ||
      fail "input '$3': tavlen.out held '$(od -An -c "$2/tavlen.out")', expected '$4'"
  fi
}

# need TOOL PACKAGE: without TOOL the test is skipped (exit 77) with a
# message, except in CI (CI=true), which installs every tool the tests use.
need() {
  command -v "$1" >/dev/null 2>&1 && return 0
  [ "${CI:-}" != true ] || fail "$1 (Debian package $2) is not installed"
  echo "SKIP: $1 (Debian package $2) is not installed"
  exit 77
}

# changelog_date CHANGELOG: the date of the newest entry, as written there.
changelog_date() {
  sed -n 's/^ -- .*>  //p' "$1" | head -n 1
}

# lint_clean CHANGES LOG: lintian --pedantic on a .changes, its output shown
# and kept in LOG; fails on any error or warning. initial-upload-closes-no-bugs
# is a first upload's, with no bug to close.
lint_clean() {
  lint_status=0
  lintian -I --pedantic --fail-on error,warning --suppress-tags initial-upload-closes-no-bugs \
    "$1" >"$2" 2>&1 || lint_status=$?
  cat "$2"
  if [ "$lint_status" -ne 0 ] || grep -Eq '^[EW]: ' "$2"; then
    fail "lintian exited $lint_status or found errors or warnings"
  fi
}
