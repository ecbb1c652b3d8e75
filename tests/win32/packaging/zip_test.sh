#!/bin/sh
# SPDX-License-Identifier: MIT
# zip_test.sh CPACK BUILD_DIR WORK_DIR VERSION SOURCE_DIR OBJDUMP EMULATOR...
# cpack makes one ZIP with exactly tavlen.exe, a README.TXT for Windows
# users, the licence and the manual page as HTML in one folder, every entry
# dated with the changelog's date; the texts have CR LF line ends; the
# program in it needs no DLL that Windows does not ship, and runs (under the
# emulator given, Wine here) on the bundled example.
set -eu
. "$(dirname "$0")/../../packaging/lib.sh"
cpack=$1 build=$2 work=$3 version=$4 source=$5 objdump=$6
shift 6

rm -rf "$work"
mkdir -p "$work"
"$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack failed"; }

top=tavlen-$version-win64
zip=$work/out/$top.zip
[ -f "$zip" ] || fail "no $top.zip"
(cd "$work/out" && ls -1 | grep -vx _CPack_Packages || true) >"$work/made"
echo "$top.zip" | diff -u - "$work/made" || fail "cpack made other files than the ZIP"

mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip") || fail "the ZIP does not unpack"
(cd "$work/unpacked" && find . -type f | sort) >"$work/zip.list"
sort >"$work/zip.list.expected" <<LIST
./$top/LICENSE.TXT
./$top/README.TXT
./$top/tavlen.exe
./$top/tavlen.html
LIST
diff -u "$work/zip.list.expected" "$work/zip.list" || fail "the ZIP holds other files"
dir=$work/unpacked/$top
check_zip_dated "$zip" "$source/debian/changelog"

for text in README.TXT LICENSE.TXT; do
  check_text "$dir/$text" "$text"
done
tr -d '\r' <"$dir/LICENSE.TXT" | cmp -s - "$source/LICENSE" || fail "LICENSE.TXT is not LICENSE"
# The README is the Windows user's: cmd and PowerShell, each reading the
# exit status its own way, and the page beside it.
tr -d '\r' <"$dir/README.TXT" >"$work/readme"
for word in 'C:\\work>' '%ERRORLEVEL%' 'PS C:\\work>' '$LASTEXITCODE' tavlen.html 'EXIT STATUS'; do
  grep -qF -- "$(printf '%b' "$word")" "$work/readme" || fail "README.TXT does not show $word"
done
for word in apt-get cmake '```' 'build/'; do
  grep -qF -- "$word" "$work/readme" && fail "README.TXT holds '$word', which is not for Windows"
done
grep -q '<title>TAVLEN(1)</title>' "$dir/tavlen.html" || fail "tavlen.html is no rendered page"
grep -q "tavlen $version" "$dir/tavlen.html" || fail "tavlen.html does not carry version $version"
grep -q 'ERROR_DISK_FULL' "$dir/tavlen.html" || fail "tavlen.html lacks the Windows numbers"

"$objdump" -p "$dir/tavlen.exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort >"$work/dlls"
printf '%s\n' KERNEL32.dll msvcrt.dll | diff -u - "$work/dlls" ||
  fail "tavlen.exe needs DLLs beyond KERNEL32.dll and the system C runtime"

mkdir "$work/run"
cp "$source/examples/tavlen.in" "$work/run/"
(cd "$work/run" && "$@" "$dir/tavlen.exe" >"$work/run.out") || fail "the packed tavlen.exe failed"
[ ! -s "$work/run.out" ] || fail "the packed tavlen.exe printed something"
printf '2\r\n' | cmp -s - "$work/run/tavlen.out" || fail "the packed tavlen.exe wrote a wrong tavlen.out"
echo "ok: $top.zip"
