#!/bin/sh
# SPDX-License-Identifier: MIT
# install_test.sh CMAKE GENERATOR CXX PLATFORM SOURCE_DIR WORK_DIR VERSION
# The quick start's build (the release configuration, only the target
# run-example built) for the platform layer PLATFORM, the one of the build
# this test belongs to, installed with cmake --install, DESTDIR and --prefix,
# puts exactly the program, its compressed page, copyright and changelog
# under them; the page renders with the version and the changelog's date;
# the installed program gives what the page's examples say it gives;
# installed under a home's ~/.local, Debian's ~/.profile read again as the
# README says finds it; the README's line that removes an install removes
# every file of it.
set -eu
. "$(dirname "$0")/../../packaging/lib.sh"
cmake=$1 generator=$2 cxx=$3 platform=$4 source=$5 work=$6 version=$7
prefix=/opt/tavlen
root=$work/root
build=$work/build

if ! command -v man >/dev/null 2>&1; then
  need mandoc mandoc
fi
rm -rf "$work"
mkdir -p "$work"
{
  "$cmake" -S "$source" -B "$build" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" \
    -DTAVLEN_PLATFORM="$platform" -DCMAKE_BUILD_TYPE=Release &&
    "$cmake" --build "$build" --target run-example &&
    DESTDIR=$root "$cmake" --install "$build" --prefix "$prefix"
} >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "configure, build or install failed"; }
built_for "$work/install.log" "$platform"

(cd "$root" && find . | sort) >"$work/tree"
cat >"$work/tree.expected" <<TREE
.
./opt
./opt/tavlen
./opt/tavlen/bin
./opt/tavlen/bin/tavlen
./opt/tavlen/share
./opt/tavlen/share/doc
./opt/tavlen/share/doc/tavlen
./opt/tavlen/share/doc/tavlen/changelog.gz
./opt/tavlen/share/doc/tavlen/copyright
./opt/tavlen/share/man
./opt/tavlen/share/man/man1
./opt/tavlen/share/man/man1/tavlen.1.gz
TREE
diff -u "$work/tree.expected" "$work/tree" || fail "installed tree differs"
bin=$root$prefix/bin/tavlen
page=$root$prefix/share/man/man1/tavlen.1.gz
doc=$root$prefix/share/doc/tavlen
[ "$(stat -c %a "$bin")" = 755 ] || fail "bin/tavlen has mode $(stat -c %a "$bin")"
for file in "$page" "$doc/changelog.gz" "$doc/copyright"; do
  [ "$(stat -c %a "$file")" = 644 ] || fail "${file#"$root"} has mode $(stat -c %a "$file")"
done
# gzip -9n: no name and no time stamp in the header, so the bytes follow
# from the content.
for file in "$page" "$doc/changelog.gz"; do
  [ "$(od -An -tu1 -j4 -N4 "$file" | tr -d ' ')" = 0000 ] || fail "${file#"$root"} has a time stamp"
  [ "$(od -An -tu1 -j3 -N1 "$file" | tr -d ' ')" = 0 ] || fail "${file#"$root"} has a file name"
done
gzip -dc "$doc/changelog.gz" | cmp -s - "$source/debian/changelog" ||
  fail "changelog.gz is not debian/changelog"
check_copyright "$doc/copyright" "$source" "$bin"

# The C locale keeps minus signs and quotes in ASCII for the greps below.
if command -v man >/dev/null 2>&1; then
  LC_ALL=C MANWIDTH=80 man -l "$page" >"$work/page.txt" 2>"$work/page.err" ||
    { cat "$work/page.err"; fail "man -l failed"; }
else
  mandoc -T ascii -O width=80 "$page" >"$work/page.txt" 2>"$work/page.err" ||
    { cat "$work/page.err"; fail "mandoc -T ascii failed"; }
fi
[ ! -s "$work/page.err" ] || { cat "$work/page.err"; fail "rendering the page printed messages"; }
# The day as the changelog writes it, whatever its time zone.
day=$(changelog_date "$source/debian/changelog" | sed 's/^[A-Z][a-z]*, *\([0-9]*\) \([A-Z][a-z]*\) \([0-9]*\) .*/\1 \2 \3/')
day=$(LC_ALL=C date -d "$day" '+%B %-d, %Y') || fail "the changelog's date '$day' does not parse"
grep -q "^tavlen $version  *$day  *tavlen $version\$" "$work/page.txt" ||
  fail "the rendered page's footer does not carry tavlen $version and $day: $(tail -n 1 "$work/page.txt")"

# The examples from the page, byte for byte.
expect_run "$bin" "$work/run-25" '  25\r\n' '2\r\n' '' 0
expect_run "$bin" "$work/run-absent" - - 'Runtime error 002 at 0000:0010.\r\n' 2

# The page's table of values, each checked against the program and found in
# the rendered table.
while read -r n tally; do
  expect_run "$bin" "$work/run-$n" "$n\\r\\n" "$tally\\r\\n" '' 0
  grep -Eq "^ +$n +$tally\$" "$work/page.txt" || fail "the page does not list $n giving $tally"
done <<VALUES
10 1
25 2
1000000 1785714286
1096627 2147483530
1096628 -2147479849
VALUES

# Installed as the README installs it, into a prefix of its own with no
# DESTDIR (its path with a space, as a home folder's may have), then removed
# with the README's line, this build folder in place of build/release.
home_prefix="$work/home with space/.local"
"$cmake" --install "$build" --prefix "$home_prefix" >"$work/home-install.log" 2>&1 ||
  { cat "$work/home-install.log"; fail "cmake --install --prefix failed"; }
# Debian's ~/.profile, read again with the README's line once the install
# has made ~/.local/bin, puts it on the PATH of a shell that started
# without it: the program and its page are found there.
if [ -f /etc/skel/.profile ]; then
  grep -qF '`. ~/.profile`' "$source/README.md" || fail "README.md does not say to run . ~/.profile"
  grep -qF '`command -v tavlen`' "$source/README.md" || fail "README.md does not say how to see which tavlen is found"
  cp /etc/skel/.profile "$work/home with space/.profile"
  HOME="$work/home with space" PATH=/usr/bin:/bin env -u MANPATH sh -c \
    '. ~/.profile && command -v tavlen && { ! command -v man >/dev/null || man -w tavlen; }' \
    >"$work/profile.out" 2>&1 || { cat "$work/profile.out"; fail "after . ~/.profile, tavlen or its page is not found"; }
  {
    echo "$home_prefix/bin/tavlen"
    if command -v man >/dev/null; then echo "$home_prefix/share/man/man1/tavlen.1.gz"; fi
  } | diff -u - "$work/profile.out" || fail "after . ~/.profile, other than the install in ~/.local is found"
fi
line=$(grep -m 1 "^xargs .* < build/release/install_manifest.txt\$" "$source/README.md") ||
  fail "README.md gives no line that removes what install_manifest.txt lists"
removal=$(printf '%s\n' "$line" | sed "s|build/release/install_manifest.txt\$|'$build/install_manifest.txt'|")
[ "$(grep -c "" "$build/install_manifest.txt")" -eq 4 ] || fail "install_manifest.txt lists other than the four files"
(cd "$work" && eval "$removal") || fail "the README's removal line failed: $removal"
left=$(find "$home_prefix" ! -type d)
[ -z "$left" ] || fail "the README's removal line left: $left"
