#!/bin/sh
# SPDX-License-Identifier: MIT
# reproducible_test.sh WORK_DIR SOURCE_DIR CMAKE CPACK GENERATOR FILES CONFIGURE_ARGS...
# Two builds of one source tree, each configured with CONFIGURE_ARGS (where
# @TREE@ stands for that build's copy of the tree) and packed by cpack, give
# byte-identical FILES (a colon-separated list of paths in the build
# folder, the packages under out/), although everything about them that
# must not matter differs: the path of the tree and where the build folder
# lies (inside the tree or beside it), the times of the source files (the
# second copy's are all set to 2001), the clock (the second build starts
# at least two seconds later, a ZIP time stamp's step), the file system
# (the second build is on the tmpfs /dev/shm where there is one), the user
# (the second is nobody when this runs as root) and the umask (022 and
# 077). Neither has SOURCE_DATE_EPOCH or a git history, and every entry of
# every package is dated with the changelog's date, which is checked too.
# A platform layer that CONFIGURE_ARGS name (-DTAVLEN_PLATFORM=, the one of
# the build the test belongs to) is the one both builds are for.
#
# reproducible_test.sh --build SOURCE_TAR TREE BUILD_DIR UMASK TIMES CMAKE CPACK GENERATOR CONFIGURE_ARGS...
# makes one of the builds (run as the other user, so it is this script);
# TIMES is a date for every file of the tree, or - to keep the times.
set -eu
. "$(dirname "$0")/lib.sh"

if [ "$1" = --build ]; then
  source_tar=$2 tree=$3 build=$4 mask=$5 times=$6 cmake=$7 cpack=$8 generator=$9
  shift 9
  umask "$mask"
  mkdir -p "$tree"
  tar -xf "$source_tar" -C "$tree"
  [ "$times" = - ] || find "$tree" -exec touch -h -d "$times" {} +
  for arg; do
    shift
    set -- "$@" "$(printf '%s' "$arg" | sed "s|@TREE@|$tree|g")"
  done
  "$cmake" -S "$tree" -B "$build" -G "$generator" "$@"
  "$cmake" --build "$build"
  "$cpack" --config "$build/CPackConfig.cmake" -B "$build/out"
  exit 0
fi

work=$1 source=$2 cmake=$3 cpack=$4 generator=$5 files=$6
shift 6
case $files in
  *.zip* | *.ZIP*)
    need zipinfo unzip
    need zip zip
    ;;
esac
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
  # The other user must be able to read the tree and these scripts.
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
sh "$0" --build "$work/source.tar" "$first_tree" "$first_build" 022 - \
  "$cmake" "$cpack" "$generator" "$@" >"$work/first.log" 2>&1 &
first=$!
sleep 2
second_rc=0
# shellcheck disable=SC2086  # as_other is a command and its options, or nothing
$as_other sh "$script" --build "$source_tar" "$second_tree" "$second_build" 077 2001-02-03T04:05:06 \
  "$cmake" "$cpack" "$generator" "$@" >"$work/second.log" 2>&1 || second_rc=$?
first_rc=0
wait "$first" || first_rc=$?
[ "$first_rc" -eq 0 ] || { cat "$work/first.log"; fail "the first build failed"; }
[ "$second_rc" -eq 0 ] || { cat "$work/second.log"; fail "the second build failed"; }
for arg; do
  case $arg in
    -DTAVLEN_PLATFORM=*)
      built_for "$work/first.log" "${arg#-DTAVLEN_PLATFORM=}"
      built_for "$work/second.log" "${arg#-DTAVLEN_PLATFORM=}"
      ;;
  esac
done

# list PACKAGE: its entries with their modes and times, one a line.
list() {
  case $1 in
    *.tar.gz) TZ=UTC0 tar -tvzf "$1" --full-time ;;
    *.zip | *.ZIP) zipinfo -T "$1" ;;
  esac
}

stamp=$(changelog_date "$source/debian/changelog")
tar_stamp=$(TZ=UTC0 date -d "$stamp" '+%Y-%m-%d %H:%M:%S')
differ=
old_ifs=$IFS
IFS=:
for file in $files; do
  IFS=$old_ifs
  [ -f "$first_build/$file" ] || fail "the build made no $file"
  if cmp "$first_build/$file" "$second_build/$file"; then
    echo "$file: $(sha256sum <"$first_build/$file" | cut -c1-64) in both builds"
  else
    differ="$differ $file"
    list "$first_build/$file" >"$work/first.list"
    list "$second_build/$file" >"$work/second.list"
    diff -u "$work/first.list" "$work/second.list" || true
  fi
  case $file in
    *.tar.gz)
      list "$first_build/$file" | grep -v " $tar_stamp " &&
        fail "entries of $file are not dated $tar_stamp, the changelog's date"
      ;;
    *.zip | *.ZIP) check_zip_dated "$first_build/$file" "$source/debian/changelog" ;;
  esac
done
IFS=$old_ifs
[ -z "$differ" ] || fail "the two builds differ in:$differ"
exit 0
