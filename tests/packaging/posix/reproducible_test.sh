#!/bin/sh
# SPDX-License-Identifier: MIT
# reproducible_test.sh CMAKE CPACK GENERATOR CXX SOURCE_DIR WORK_DIR VERSION
# Two builds of one source tree give byte-identical tavlen and tarball
# although everything about them that must not matter differs: the path of
# the tree and where the build folder lies (inside the tree or beside it),
# the file system (the second build is on the tmpfs /dev/shm where there
# is one), the user (the second is nobody when this runs as root) and the
# umask (022 and 077). Neither has SOURCE_DATE_EPOCH or a git history, and
# both date every entry with the changelog's date, which is checked too.
#
# reproducible_test.sh --build SOURCE_TAR TREE BUILD_DIR UMASK CMAKE CPACK GENERATOR CXX
# makes one of the builds (run as the other user, so it is this script).
set -eu
. "$(dirname "$0")/lib.sh"

if [ "$1" = --build ]; then
  source_tar=$2 tree=$3 build=$4 mask=$5 cmake=$6 cpack=$7 generator=$8 cxx=$9
  umask "$mask"
  mkdir -p "$tree"
  tar -xf "$source_tar" -C "$tree"
  "$cmake" -S "$tree" -B "$build" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo
  "$cmake" --build "$build"
  "$cpack" --config "$build/CPackConfig.cmake" -B "$build/out"
  exit 0
fi

cmake=$1 cpack=$2 generator=$3 cxx=$4 source=$5 work=$6 version=$7
unset SOURCE_DATE_EPOCH
rm -rf "$work"
mkdir -p "$work"

# The tree without its history: the files git knows of and the new ones it
# does not ignore, or outside a checkout everything but the build folders.
if [ "$(git -C "$source" rev-parse --show-toplevel 2>/dev/null || true)" = "$(cd "$source" && pwd -P)" ]; then
  (cd "$source" && git ls-files -z --cached --others --exclude-standard |
    tar --null --ignore-failed-read -T - -cf "$work/source.tar")
else
  tar -C "$source" --exclude=./.git --exclude='./build*' --exclude=./out -cf "$work/source.tar" .
fi
chmod 0644 "$work/source.tar"

# The second build's place: on tmpfs if there is one, owned by its user.
shm=/dev/shm
if [ -d "$shm" ] && [ -w "$shm" ] && [ "$(stat -f -c %T "$shm" 2>/dev/null)" = tmpfs ]; then
  second=$(mktemp -d "$shm/tavlen-reproducible.XXXXXX")
else
  echo "no writable tmpfs at $shm: the second build is on the same file system"
  second=$(mktemp -d "$work/second.XXXXXX")
fi
trap 'rm -rf "$second"' EXIT
chmod 0755 "$second"
as_other=
if [ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1 && command -v setpriv >/dev/null 2>&1; then
  # The other user must be able to read the tree and this script.
  cp "$work/source.tar" "$second/source.tar"
  cp "$0" "$(dirname "$0")/lib.sh" "$second/"
  chown -R nobody "$second"
  as_other="setpriv --reuid=$(id -u nobody) --regid=$(id -g nobody) --clear-groups"
  script=$second/$(basename "$0")
  source_tar=$second/source.tar
else
  echo "not root: both builds are made by $(id -un)"
  script=$0
  source_tar=$work/source.tar
fi

first_tree=$work/first/tavlen
first_build=$first_tree/build
second_tree=$second/elsewhere/tree
second_build=$second/objects
sh "$0" --build "$work/source.tar" "$first_tree" "$first_build" 022 \
  "$cmake" "$cpack" "$generator" "$cxx" >"$work/first.log" 2>&1 &
first=$!
second_rc=0
# shellcheck disable=SC2086  # as_other is a command and its options, or nothing
$as_other sh "$script" --build "$source_tar" "$second_tree" "$second_build" 077 \
  "$cmake" "$cpack" "$generator" "$cxx" >"$work/second.log" 2>&1 || second_rc=$?
first_rc=0
wait "$first" || first_rc=$?
[ "$first_rc" -eq 0 ] || { cat "$work/first.log"; fail "the first build failed"; }
[ "$second_rc" -eq 0 ] || { cat "$work/second.log"; fail "the second build failed"; }

tgz=out/tavlen-$version-Linux.tar.gz
differ=
for file in tavlen "$tgz"; do
  if ! cmp "$first_build/$file" "$second_build/$file"; then
    differ="$differ $file"
  fi
done
if [ -n "$differ" ]; then
  tar -tvzf "$first_build/$tgz" --full-time >"$work/first.list"
  tar -tvzf "$second_build/$tgz" --full-time >"$work/second.list"
  diff -u "$work/first.list" "$work/second.list" || true
  fail "the two builds differ in:$differ"
fi

stamp=$(TZ=UTC0 date -d "$(changelog_date "$source/debian/changelog")" '+%Y-%m-%d %H:%M:%S')
TZ=UTC0 tar -tvzf "$first_build/$tgz" --full-time | grep -v " $stamp " &&
  fail "the tarball's entries are not dated $stamp, the changelog's date"
exit 0
