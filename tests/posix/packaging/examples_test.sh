#!/bin/sh
# SPDX-License-Identifier: MIT
# examples_test.sh readme|page PAGE PROGRAM WORK_DIR
# The shell examples of a page, run with sh as the page gives them, print
# what the page shows:
#   readme  README.md's example session, from a tree whose
#           build/release/tavlen is PROGRAM (PAGE is README.md)
#   page    the sh examples of the manual page's EXAMPLES (PAGE is the
#           generated tavlen.1), with PROGRAM on the PATH as tavlen, in a
#           folder that holds the page's count.sh; the script also runs
#           without an argument, alone in an empty folder
# The sessions of a page run one after another in one shell, as a user
# types them.
set -eu
here=$(dirname "$0")
. "$here/../../packaging/lib.sh"
. "$here/../../packaging/examples.sh"
mode=$1 page=$2 program=$3 work=$4

rm -rf "$work"
mkdir -p "$work/run" "$work/tmp"
case $mode in
  readme)
    examples_split "md:An example session" "$page" "$work/blocks"
    echo '$|sh|' >"$work/table"
    mkdir -p "$work/run/build/release"
    ln -s "$program" "$work/run/build/release/tavlen"
    ;;
  page)
    examples_split man "$page" "$work/blocks"
    man_examples >"$work/table"
    mkdir "$work/bin"
    ln -s "$program" "$work/bin/tavlen"
    PATH=$work/bin:$PATH
    ;;
  *) fail "unknown mode $mode" ;;
esac
examples_check "$work/blocks" "$work/table" "${page##*/}"
examples_of "$work/blocks" sh file | while IFS='|' read -r n name; do
  cp "$work/blocks/$n" "$work/run/$name"
done

# The commands, and the transcript the page shows.
: >"$work/commands"
: >"$work/expected"
for n in $(examples_of "$work/blocks" sh session | cut -d'|' -f1); do
  session_lines "$work/blocks" "$n" | sed -n 's/^C|//p' >>"$work/commands"
  cat "$work/blocks/$n" >>"$work/expected"
done
[ -s "$work/commands" ] || fail "${page##*/} has no sh session"
# Each command is shown with its prompt, then run in the one shell. mktemp
# makes its folders under the test's own.
(cd "$work/run" && TMPDIR=$work/tmp sh -c '
  while IFS= read -r line <&3; do
    printf "\$ %s\n" "$line"
    eval "$line"
  done 3<"$1"' sh "$work/commands" </dev/null >"$work/transcript" 2>&1) || :
same_transcript "$work/expected" "$work/transcript" "${page##*/}"
# Without an argument a script fails with a message, in a folder of its
# own, and writes no tavlen.in there.
examples_of "$work/blocks" sh file | while IFS='|' read -r n name; do
  mkdir "$work/bare-$n"
  (cd "$work/bare-$n" && sh "$work/run/$name") >"$work/bare-$n.out" 2>&1 &&
    fail "$name without an argument ends with status 0"
  [ -s "$work/bare-$n.out" ] || fail "$name without an argument says nothing"
  [ -z "$(ls -A "$work/bare-$n")" ] || fail "$name without an argument writes $(ls -A "$work/bare-$n" | tr "\n" " ")"
done
echo "ok: the sh examples of ${page##*/} print what it shows"
