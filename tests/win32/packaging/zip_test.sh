#!/bin/sh
# SPDX-License-Identifier: MIT
# zip_test.sh CPACK BUILD_DIR WORK_DIR VERSION SOURCE_DIR OBJDUMP NM WINDRES CMAKE GENERATOR
#             TOOLCHAIN PLATFORM EMULATOR...
# cpack makes one ZIP with exactly tavlen.exe, a README.TXT for Windows
# users, the licence and the manual page as HTML in one folder, every entry
# dated with the changelog's date; the texts have CR LF line ends; the
# program in it needs no DLL that Windows does not ship, carries the
# changelog's date in its header and a version
# resource with the project's version and the licence's copyright, starts
# at its own entry point, and runs (under the emulator given, Wine here) on
# the bundled example. A build of the program alone (TOOLCHAIN, GENERATOR,
# and PLATFORM, the platform layer of the build this test belongs to)
# packs the very same ZIP.
set -eu
. "$(dirname "$0")/../../packaging/lib.sh"
cpack=$1 build=$2 work=$3 version=$4 source=$5 objdump=$6 nm=$7 windres=$8 cmake=$9
generator=${10} toolchain=${11} platform=${12}
shift 12

# cpack's ZIP is written again with zip (cmake/packaging/Finish.cmake);
# without zip it keeps cpack's order, owners and times.
need zip zip
need unzip unzip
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
# The header's time stamp is the changelog's date, as the strip writes it.
exe_stamp=$(TZ=UTC0 "$objdump" -p "$dir/tavlen.exe" | sed -n 's/^Time\/Date[[:space:]]*//p')
changelog_stamp=$(LC_ALL=C TZ=UTC0 date -d "$(changelog_date "$source/debian/changelog")" '+%a %b %e %H:%M:%S %Y')
[ "$exe_stamp" = "$changelog_stamp" ] ||
  fail "tavlen.exe's header is dated '$exe_stamp', not the changelog's $changelog_stamp"

# The version resource, as Explorer's Properties read it, decompiled from
# the packed program: the version in numbers and in words, the product's
# name and the licence's copyright line.
"$windres" -i "$dir/tavlen.exe" -O rc >"$work/resource.rc" 2>"$work/resource.err" ||
  { cat "$work/resource.err"; fail "windres cannot read the resources of tavlen.exe"; }
numbers="$(printf '%s\n' "$version" | sed 's/\./, /g'), 0"
copyright=$(grep -m 1 '^Copyright ' "$source/LICENSE")
while IFS= read -r line; do
  sed 's/^[[:space:]]*//' "$work/resource.rc" | grep -qxF -- "$line" ||
    { cat "$work/resource.rc"; fail "the version resource lacks: $line"; }
done <<LINES
FILEVERSION $numbers
PRODUCTVERSION $numbers
VALUE "ProductName", "tavlen"
VALUE "ProductVersion", "$version"
VALUE "FileVersion", "$version"
VALUE "OriginalFilename", "tavlen.exe"
VALUE "LegalCopyright", "$copyright"
LINES
# The process starts in the program's own entry, which puts the Ctrl-C
# handler in before the C runtime starts; the runtime's comes after it.
start=$("$objdump" -f "$build/tavlen.exe" | sed -n 's/^start address 0x0*//p')
entry=$("$nm" "$build/tavlen.exe" | sed -n 's/^0*\([0-9a-f]*\) T TavlenStart$/\1/p')
[ -n "$entry" ] && [ "$start" = "$entry" ] ||
  fail "tavlen.exe starts at $start, not at its own entry TavlenStart ($entry)"

# After a build of the program alone, cpack makes the same ZIP.
"$cmake" -S "$source" -B "$work/alone" -G "$generator" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DTAVLEN_PLATFORM="$platform" -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$work/alone.log" 2>&1 &&
  "$cmake" --build "$work/alone" --target tavlen >>"$work/alone.log" 2>&1 &&
  "$cpack" --config "$work/alone/CPackConfig.cmake" -B "$work/alone/out" >>"$work/alone.log" 2>&1 ||
  { cat "$work/alone.log"; fail "configure, build of tavlen alone, or cpack failed"; }
built_for "$work/alone.log" "$platform"
cmp "$zip" "$work/alone/out/$top.zip" || fail "the ZIP of a build of tavlen alone differs"

mkdir "$work/run"
cp "$source/examples/tavlen.in" "$work/run/"
(cd "$work/run" && "$@" "$dir/tavlen.exe" >"$work/run.out") || fail "the packed tavlen.exe failed"
[ ! -s "$work/run.out" ] || fail "the packed tavlen.exe printed something"
printf '2\r\n' | cmp -s - "$work/run/tavlen.out" || fail "the packed tavlen.exe wrote a wrong tavlen.out"
echo "ok: $top.zip"
