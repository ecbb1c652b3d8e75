#!/bin/sh
# SPDX-License-Identifier: MIT
# examples_test.sh page|readme|fdinst PROGRAM ZIP PAGE WORK_DIR
# The DOS examples of a page, run under DOSBox as the page gives them,
# print what the page shows:
#   page    the manual page's COUNT.BAT and its session (PAGE is the
#           generated tavlen.1)
#   readme  the sessions and COUNT.BAT of the README.TXT in ZIP, with the
#           program from the ZIP; its COUNT.BAT is the manual page's
#   fdinst  README.TXT's FDINST line, which is not run
# The program is C:\BIN\TAVLEN.COM, on the PATH, as unzipping the package
# there puts it; each session runs in the folder its prompt names, its batch
# files beside it. All the sessions of a page are one batch file that calls
# the page's batch files (CALL) and runs its other commands, in turn, as a
# user types them; then it calls each batch file once more without an
# argument, from an empty folder, which must stay empty.
#
# DOSBox redirects a program's output but never a batch file's, so each
# command and each line of a batch file that prints (all but labels, GOTO,
# IF, REM, ECHO OFF and lines that redirect already) appends to
# C:\LOG.TXT, which after every command is renamed for it. An IF line
# cannot be redirected (DOS opens the file before it looks at the
# condition); one that runs more than a GOTO fails the test.
set -eu
here=$(dirname "$0")
. "$here/../../packaging/lib.sh"
. "$here/../../packaging/examples.sh"
mode=$1 program=$2 zip=$3 page=$4 work=$5

readme_table() {
  cat <<'TABLE'
C:\WORK>|dos|
batch|dos|COUNT.BAT
C:\WORK>|dos|
TABLE
}

need unzip unzip
[ -f "$zip" ] || fail "no package at $zip (run: cmake --workflow --preset dos)"
rm -rf "$work"
mkdir -p "$work/unpacked" "$work/c/BIN"
unzip -q "$zip" -d "$work/unpacked"
readme=$work/unpacked/DOC/TAVLEN/README.TXT
examples_split man "$page" "$work/page"
man_examples >"$work/page.table"
examples_check "$work/page" "$work/page.table" "${page##*/}"
case $mode in
  page)
    blocks=$work/page label=${page##*/}
    cp "$program" "$work/c/BIN/TAVLEN.COM"
    ;;
  readme)
    blocks=$work/readme label=README.TXT
    examples_split txt "$readme" "$blocks"
    readme_table >"$work/readme.table"
    examples_check "$blocks" "$work/readme.table" README.TXT
    # One COUNT.BAT: the README's is the manual page's.
    cmp -s "$blocks/$(examples_of "$blocks" dos file | cut -d'|' -f1)" \
      "$work/page/$(examples_of "$work/page" dos file | cut -d'|' -f1)" ||
      fail "README.TXT's COUNT.BAT is not the manual page's"
    cp "$work/unpacked/BIN/TAVLEN.COM" "$work/c/BIN/"
    ;;
  fdinst)
    grep -q 'FDINST INSTALL TAVLEN.ZIP' "$readme" || fail "README.TXT does not give FDINST INSTALL TAVLEN.ZIP"
    skip "FDINST is FreeDOS's package manager, which DOSBox does not have: README.TXT's FDINST line is not run"
    ;;
  *) fail "unknown mode $mode" ;;
esac
need dosbox dosbox

# The folder of the first session is where everything runs.
first=$(examples_of "$blocks" dos session | head -n 1 | cut -d'|' -f1)
[ -n "$first" ] || fail "no DOS session in $blocks"
prompt=$(sed -n "s/^$first|//p" "$blocks/index")
case $prompt in 'C:\'*'>') ;; *) fail "the prompt $prompt is not on drive C:, where the test runs" ;; esac
folder=$(printf %s "$prompt" | sed 's/^C:\(.*\)>$/\1/')
host=$work/c$(printf %s "$folder" | tr '\\' /)
mkdir -p "$host"

examples_of "$blocks" dos file >"$work/files"
while IFS='|' read -r n name; do
  awk '
    toupper($0) ~ /^(:|GOTO |REM |@?ECHO OFF$)/ || /^$/ || /[>]/ { print; next }
    toupper($0) ~ /^IF / {
      if (toupper($0) !~ /^IF .* GOTO [^ ]+$/) { print "cannot capture what this prints: " $0 > "/dev/stderr"; exit 1 }
      print; next
    }
    { print $0 ">>C:\\LOG.TXT" }
  ' "$blocks/$n" | sed 's/$/\r/' >"$host/$name" || fail "$name holds a line whose output cannot be captured"
done <"$work/files"

: >"$work/expected"
: >"$work/shown"
{
  printf '%s\r\n' '@ECHO OFF' 'PATH C:\BIN' "CD $folder"
  for n in $(examples_of "$blocks" dos session | cut -d'|' -f1); do
    [ "$(sed -n "s/^$n|//p" "$blocks/index")" = "$prompt" ] || fail "the sessions are not all in $folder"
    cat "$blocks/$n" >>"$work/expected"
    session_lines "$blocks" "$n" | sed -n 's/^C|//p' | while IFS= read -r command; do
      printf '%s%s\n' "$prompt" "$command" >>"$work/shown"
      word=$(printf %s "$command" | sed 's/ .*//' | tr 'a-z' 'A-Z')
      if cut -d'|' -f2 "$work/files" | grep -Fqx -e "$word" -e "$word.BAT"; then
        printf 'CALL %s\r\n' "$command"
      else
        case $command in
          *'>'*) printf '%s\r\n' "$command" ;;
          *) printf '%s>>C:\\LOG.TXT\r\n' "$command" ;;
        esac
      fi
      printf 'REN C:\\LOG.TXT S%d.TXT\r\n' "$(wc -l <"$work/shown")"
    done
  done
  # Then each batch file without an argument, from an empty folder.
  while IFS='|' read -r n name; do
    mkdir "$work/c/BARE$n"
    printf '%s\r\n' "CD \\BARE$n" "CALL C:$folder\\$name" "REN C:\\LOG.TXT BARE$n.TXT"
  done <"$work/files"
  printf 'EXIT\r\n'
} >"$work/c/SESSION.BAT"
printf '%s\n' '[mixer]' 'nosound=true' '[speaker]' 'pcspeaker=false' '[autoexec]' >"$work/dosbox.conf"
(cd "$work" && HOME=$work SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 dosbox \
  -conf dosbox.conf -c 'mount c c' -c 'c:' -c 'SESSION.BAT' >dosbox.log 2>&1) ||
  { cat "$work/dosbox.log"; fail "DOSBox failed"; }

# Each command as the page shows it, then what it printed.
i=0
while IFS= read -r line; do
  i=$((i + 1))
  printf '%s\n' "$line"
  [ ! -f "$work/c/S$i.TXT" ] || cat "$work/c/S$i.TXT"
done <"$work/shown" >"$work/transcript"
same_transcript "$work/expected" "$work/transcript" "$label"
# Without an argument a batch file says something and writes no TAVLEN.IN.
while IFS='|' read -r n name; do
  [ -s "$work/c/BARE$n.TXT" ] || fail "$name without an argument says nothing"
  [ -z "$(ls -A "$work/c/BARE$n")" ] || fail "$name without an argument writes $(ls -A "$work/c/BARE$n" | tr "\n" " ")"
done <"$work/files"
echo "ok: the DOS examples of $label print what it shows under DOSBox"
