#!/bin/sh
# SPDX-License-Identifier: MIT
# The DOS package as cpack made it next to tavlen.com: the program itself,
# and the README and manual page as text whose every line ends in CR LF.
#   zip_test.sh tavlen.com package.zip scratch-folder
set -eu
program=$1
zip=$2
scratch=$3

fail() {
  echo "zip_test: $*" >&2
  exit 1
}

[ -f "$zip" ] || fail "no package at $zip (run: cmake --workflow --preset dos)"
rm -rf "$scratch"
mkdir -p "$scratch"
unzip -q "$zip" -d "$scratch"

listed=$(cd "$scratch" && ls | sort | tr '\n' ' ')
[ "$listed" = "README.TXT TAVLEN.COM TAVLEN.TXT " ] || fail "the package holds: $listed"
cmp -s "$program" "$scratch/TAVLEN.COM" || fail "TAVLEN.COM is not $program"

cr=$(printf '\r')
for text in README.TXT TAVLEN.TXT; do
  file=$scratch/$text
  [ -s "$file" ] || fail "$text is empty"
  lines=$(tr -cd '\n' <"$file" | wc -c)
  crlf=$(grep -c "$cr\$" "$file" || true)
  [ "$lines" -eq "$crlf" ] || fail "$text: $crlf of $lines lines end in CR LF"
  # The page's bold and underline are plain characters, not overstrikes.
  if tr -d '\b' <"$file" | cmp -s - "$file"; then :; else fail "$text holds backspaces"; fi
done
echo "zip_test: $zip holds TAVLEN.COM and two CR LF texts"
