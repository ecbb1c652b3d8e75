#!/bin/sh
# SPDX-License-Identifier: MIT
# examples_test.sh page|readme|powershell PAGE PROGRAM WORK_DIR EMULATOR...
# The cmd examples of a page, run under the emulator's cmd (Wine's) as the
# page gives them, print what the page shows:
#   page        the cmd session of the manual page's EXAMPLES (PAGE is the
#               generated tavlen.1)
#   readme      the cmd sessions and batch file of the ZIP's README.TXT;
#               the batch file also runs without an argument, alone in an
#               empty folder
#   powershell  README.TXT's PowerShell session, which is not run
# PROGRAM, tavlen.exe, is on the PATH; the page's batch files are in the
# folder the sessions run in. The sessions of a page are one batch file,
# each command after a line that marks it, so that one cmd runs them all
# in turn, as a user types them: a batch file that a command names is
# called (CALL), since a batch file run from another without it ends
# there.
set -eu
here=$(dirname "$0")
. "$here/../../packaging/lib.sh"
. "$here/../../packaging/examples.sh"
mode=$1 page=$2 program=$3 work=$4
shift 4

rm -rf "$work"
mkdir -p "$work/run" "$work/bin"
case $mode in
  page)
    examples_split man "$page" "$work/blocks"
    man_examples >"$work/table"
    ;;
  readme | powershell)
    examples_split txt "$page" "$work/blocks"
    cat >"$work/table" <<'TABLE'
C:\work>|cmd|
batch|cmd|count.bat
C:\work>|cmd|
PS C:\work>|powershell|
TABLE
    ;;
  *) fail "unknown mode $mode" ;;
esac
examples_check "$work/blocks" "$work/table" "${page##*/}"
[ "$mode" != powershell ] ||
  skip "PowerShell does not run here (neither Wine nor Debian 12 has it): README.TXT's PowerShell session is not run"

examples_of "$work/blocks" cmd file >"$work/files"
while IFS='|' read -r n name; do
  sed 's/$/\r/' "$work/blocks/$n" >"$work/run/$name"
done <"$work/files"
cp "$program" "$work/bin/tavlen.exe"

# The sessions' commands, each as the page shows it and as cmd runs it.
: >"$work/expected"
: >"$work/shown"
for n in $(examples_of "$work/blocks" cmd session | cut -d'|' -f1); do
  cat "$work/blocks/$n" >>"$work/expected"
  prompt=$(sed -n "s/^$n|//p" "$work/blocks/index")
  session_lines "$work/blocks" "$n" | sed -n 's/^C|//p' | while IFS= read -r command; do
    printf '%s%s\n' "$prompt" "$command" >>"$work/shown"
    first=$(printf %s "$command" | sed 's/ .*//' | tr 'A-Z' 'a-z')
    call=
    cut -d'|' -f2 "$work/files" | tr 'A-Z' 'a-z' | grep -Fqx -e "$first" -e "$first.bat" && call='call '
    printf 'echo ::step\r\n%s%s\r\n' "$call" "$command" >>"$work/session.body"
  done
done
[ -s "$work/shown" ] || fail "${page##*/} has no cmd session"
{
  printf '@echo off\r\n'
  # Wine's Z: is the host's root.
  printf 'set PATH=Z:%s;%%PATH%%\r\n' "$(printf %s "$work/bin" | tr / '\\')"
  cat "$work/session.body"
} >"$work/run/session.bat"
rm "$work/session.body"
(cd "$work/run" && "$@" cmd /c session.bat </dev/null >"$work/output" 2>&1) || :
# Each mark becomes its command, with the prompt, as the page shows it.
awk 'NR == FNR { shown[++n] = $0; next }
     /^::step\r?$/ { print shown[++i]; next }
     { print }' "$work/shown" "$work/output" >"$work/transcript"
same_transcript "$work/expected" "$work/transcript" "${page##*/}"
# Without an argument a batch file fails with a message, in a folder of
# its own, and writes no tavlen.in there.
while IFS='|' read -r n name; do
  mkdir "$work/bare-$n"
  cp "$work/run/$name" "$work/bare-$n/"
  (cd "$work/bare-$n" && "$@" cmd /c "$name" </dev/null) >"$work/bare-$n.out" 2>&1 &&
    fail "$name without an argument ends with status 0"
  [ -s "$work/bare-$n.out" ] || fail "$name without an argument says nothing"
  written=$(ls -A "$work/bare-$n" | grep -vxF "$name" | tr '\n' ' ')
  [ -z "$written" ] || fail "$name without an argument writes $written"
done <"$work/files"
echo "ok: the cmd examples of ${page##*/} print what it shows under Wine"
