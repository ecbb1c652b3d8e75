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

# built_for LOG PLATFORM: the configure that LOG shows was for the platform
# layer PLATFORM (its line "tavlen platform: ..."), the one of the build the
# test belongs to.
built_for() {
  grep -q "^-- tavlen platform: $2\$" "$1" ||
    fail "the build in $1 is not for the platform $2: $(grep -m 1 'tavlen platform:' "$1" || echo 'no platform line')"
}

# skip REASON: the test does not run (exit 77); ctest prints the reason
# after its summary (tests/SkipReasons.cmake).
skip() {
  echo "SKIP: $*"
  exit 77
}

# need TOOL PACKAGE: without TOOL the test is skipped, except in CI
# (CI=true), which installs every tool the tests use.
need() {
  command -v "$1" >/dev/null 2>&1 && return 0
  [ "${CI:-}" != true ] || fail "$1 (Debian package $2) is not installed"
  skip "$1 (Debian package $2) is not installed"
}

# check_copyright FILE SOURCE_DIR PROGRAM: FILE is debian/copyright, which
# covers tavlen's own code; when PROGRAM is linked statically (it has no
# program interpreter) the licences of the C and C++ runtime parts it then
# carries follow it.
check_copyright() {
  if readelf -lW "$3" | grep -q 'Requesting program interpreter'; then
    cmp -s "$1" "$2/debian/copyright" || fail "${1##*/} of a dynamic program is not debian/copyright"
    return 0
  fi
  size=$(wc -c <"$2/debian/copyright")
  head -c "$size" "$1" | cmp -s - "$2/debian/copyright" ||
    fail "${1##*/} of a static program does not begin with debian/copyright"
  for licence in 'LGPL-2.1+ with glibc-linking exception' 'GPL-3+ with GCC-exception-3.1 exception'; do
    grep -qx "License: $licence" "$1" || fail "${1##*/} of a static program lacks the licence '$licence'"
  done
  grep -q 'GCC RUNTIME LIBRARY EXCEPTION' "$1" || fail "${1##*/} lacks the GCC Runtime Library Exception"
}

# check_text FILE LABEL: a text for DOS or Windows: not empty, every line
# ending in CR LF, none wider than 80 columns, plain ASCII without
# backspaces or tabs.
check_text() {
  [ -s "$1" ] || fail "$2 is empty"
  lines=$(tr -cd '\n' <"$1" | wc -c)
  crlf=$(grep -c "$(printf '\r')\$" "$1" || true)
  [ "$lines" -eq "$crlf" ] || fail "$2: $crlf of $lines lines end in CR LF"
  [ "$(tail -c 2 "$1" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "$2 does not end with CR LF"
  wide=$(tr -d '\r' <"$1" | awk 'length > 80 { n++ } END { print n + 0 }')
  [ "$wide" -eq 0 ] || fail "$2: $wide lines are wider than 80 columns"
  LC_ALL=C grep -q '[^ -~'"$(printf '\r')"']' "$1" && fail "$2 holds bytes other than printable ASCII"
  return 0
}

# changelog_date CHANGELOG: the date of the newest entry, as written there.
changelog_date() {
  sed -n 's/^ -- .*>  //p' "$1" | head -n 1
}

# check_zip_dated ZIP CHANGELOG: every entry of ZIP is dated the newest
# entry of CHANGELOG, in UTC and, as a ZIP holds DOS times, to two seconds.
check_zip_dated() {
  zip_seconds=$(date -d "$(changelog_date "$2")" +%s)
  zip_stamp=$(TZ=UTC0 date -d "@$((zip_seconds / 2 * 2))" '+%Y%m%d.%H%M%S')
  zipinfo -T "$1" | grep -E '^[-d]' | grep -v " $zip_stamp " &&
    fail "entries of ${1##*/} are not dated $zip_stamp, the changelog's date"
  return 0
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
