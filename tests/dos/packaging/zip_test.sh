#!/bin/sh
# SPDX-License-Identifier: MIT
# zip_test.sh PROGRAM ZIP WORK_DIR SOURCE_DIR VERSION
# The DOS package as the dos workflow made it beside tavlen.com: a FreeDOS
# package named TAVLEN.ZIP that holds exactly APPINFO\TAVLEN.LSM,
# BIN\TAVLEN.COM (the program as built) and DOC\TAVLEN\ with the README, the
# manual page and the licence, every name 8.3 and marked as DOS's, every
# entry dated with the changelog's date; every text plain ASCII with CR LF
# line ends and at most 80 columns; the LSM a whole Begin3 record of this
# version and date; the README the DOS user's, with its batch file testing
# ERRORLEVEL from the highest down, which under DOSBox, with the packed
# TAVLEN.COM, reaches the branch for a file DOS refuses (what it shows for a
# count and a bad number, the README's own examples, examples_test.sh runs).
set -eu
. "$(dirname "$0")/../../packaging/lib.sh"
program=$1 zip=$2 work=$3 source=$4 version=$5

need unzip unzip
[ -f "$zip" ] || fail "no package at $zip (run: cmake --workflow --preset dos)"
[ "${zip##*/}" = TAVLEN.ZIP ] || fail "the package is named ${zip##*/}, not TAVLEN.ZIP"
rm -rf "$work"
mkdir -p "$work/unpacked"
unzip -q "$zip" -d "$work/unpacked"

unzip -Z1 "$zip" >"$work/names"
cat >"$work/names.expected" <<NAMES
APPINFO/
APPINFO/TAVLEN.LSM
BIN/
BIN/TAVLEN.COM
DOC/
DOC/TAVLEN/
DOC/TAVLEN/LICENSE.TXT
DOC/TAVLEN/README.TXT
DOC/TAVLEN/TAVLEN.TXT
NAMES
diff -u "$work/names.expected" "$work/names" || fail "the ZIP holds other entries, or in another order"
# Each part of each name 8.3, in DOS's upper case (the expected list could
# be wrong too).
tr '/' '\n' <"$work/names" | grep -v '^$' | grep -Ev '^[A-Z0-9_]{1,8}(\.[A-Z0-9_]{1,3})?$' &&
  fail "these names are not 8.3"
zipinfo "$zip" | grep -E '^[-d]' | grep -v ' fat ' && fail "these entries are not marked as made on DOS"
stamp=$(changelog_date "$source/debian/changelog")
day=$(TZ=UTC0 date -d "$stamp" +%Y-%m-%d)
check_zip_dated "$zip" "$source/debian/changelog"

dir=$work/unpacked
cmp -s "$program" "$dir/BIN/TAVLEN.COM" || fail "BIN/TAVLEN.COM is not $program"
for text in APPINFO/TAVLEN.LSM DOC/TAVLEN/README.TXT DOC/TAVLEN/TAVLEN.TXT DOC/TAVLEN/LICENSE.TXT; do
  check_text "$dir/$text" "$text"
done
tr -d '\r' <"$dir/DOC/TAVLEN/LICENSE.TXT" | cmp -s - "$source/LICENSE" ||
  fail "DOC/TAVLEN/LICENSE.TXT is not LICENSE"
grep -q "tavlen $version" "$dir/DOC/TAVLEN/TAVLEN.TXT" || fail "TAVLEN.TXT is not the page of $version"
grep -q '^ *On DOS' "$dir/DOC/TAVLEN/TAVLEN.TXT" || fail "TAVLEN.TXT has no part On DOS"

# The LSM: Begin3, each field once with a value, End.
lsm=$work/lsm
tr -d '\r' <"$dir/APPINFO/TAVLEN.LSM" >"$lsm"
[ "$(head -n 1 "$lsm")" = Begin3 ] || fail "TAVLEN.LSM does not begin with Begin3"
[ "$(tail -n 1 "$lsm")" = End ] || fail "TAVLEN.LSM does not end with End"
for field in Title Version Entered-date Description Keywords Author Maintained-by Primary-site \
  Platforms Copying-policy; do
  [ "$(grep -c "^$field:" "$lsm")" -eq 1 ] || fail "TAVLEN.LSM has no single $field field"
  grep -Eq "^$field: +[^ ]" "$lsm" || fail "TAVLEN.LSM: $field is empty"
done
value() { sed -n "s/^$1: *//p" "$lsm"; }
[ "$(value Version)" = "$version" ] || fail "TAVLEN.LSM: Version is '$(value Version)', not $version"
[ "$(value Entered-date)" = "$day" ] ||
  fail "TAVLEN.LSM: Entered-date is '$(value Entered-date)', not the changelog's $day"
[ "$(value Copying-policy)" = MIT ] || fail "TAVLEN.LSM: Copying-policy is not MIT"

# The README: the DOS way to make the input, a batch file whose IF
# ERRORLEVEL tests go from the highest code down (each holds for its code
# and every higher one), and where the numbers are listed.
readme=$work/readme
tr -d '\r' <"$dir/DOC/TAVLEN/README.TXT" >"$readme"
grep -q 'ECHO 25>TAVLEN.IN' "$readme" || fail "README.TXT does not show ECHO 25>TAVLEN.IN"
sed -n 's/^ *IF ERRORLEVEL \([0-9]*\) .*/\1/p' "$readme" >"$work/levels"
[ "$(wc -l <"$work/levels")" -ge 2 ] || fail "README.TXT has no batch file testing IF ERRORLEVEL"
sort -rn "$work/levels" | cmp -s - "$work/levels" || fail "README.TXT's IF ERRORLEVEL tests are not highest first"
grep -q 'DOC\\TAVLEN\\TAVLEN.TXT' "$readme" || fail "README.TXT does not point to the manual page"
grep -q 'EXIT STATUS' "$readme" || fail "README.TXT does not name the page's EXIT STATUS"
for word in apt-get cmake '```' '\$ '; do
  grep -q -- "$word" "$readme" && fail "README.TXT holds '$word', which is not for DOS"
done
# The batch file as the README gives it, run under DOSBox with the packed
# program, where the create of TAVLEN.OUT is refused. DOSBox does not
# redirect a batch file's output, so each message the batch file ECHOes or
# TYPEs is appended to LOG.TXT instead.
need dosbox dosbox
c=$work/dosbox/c
mkdir -p "$c/REFUSED/TAVLEN.OUT"
cp "$dir/BIN/TAVLEN.COM" "$c/"
sed -n '/^  @ECHO OFF$/,/^  :END$/s/^  //p' "$readme" |
  sed -e 's/^\(ECHO [^%].*\)$/\1>>LOG.TXT/' -e 's/^TYPE TAVLEN.OUT$/&>>LOG.TXT/' -e 's/$/\r/' >"$c/COUNT.BAT"
printf '%s\r\n' 'PATH C:\' 'CD REFUSED' 'CALL COUNT 25' 'CD ..' exit >"$c/RUN.BAT"
printf '%s\n' '[mixer]' 'nosound=true' '[speaker]' 'pcspeaker=false' '[autoexec]' >"$work/dosbox/dosbox.conf"
(cd "$work/dosbox" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 dosbox -conf dosbox.conf \
  -c 'mount c c' -c 'c:' -c 'RUN.BAT' >dosbox.log 2>&1) || { cat "$work/dosbox/dosbox.log"; fail "DOSBox failed"; }
while IFS='|' read -r folder message; do
  printf '%s\r\n' "$message" | cmp -s - "$c/$folder/LOG.TXT" ||
    fail "the README's batch file in $folder printed '$(cat "$c/$folder/LOG.TXT" 2>&1)', expected '$message'"
done <<RESULTS
REFUSED|DOS refused to open, read, write or close a file.
RESULTS
echo "ok: ${zip##*/} is a FreeDOS package of tavlen $version"
