#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a Windows program of the cross build under Wine:
#   wine-run.sh LOADER PREFIX PROGRAM [ARGUMENT...]
#   wine-run.sh LOADER PREFIX --start   start a wineserver that stays up
#   wine-run.sh LOADER PREFIX --stop    end it
# The tests start one server for the whole run, so each program starts in a
# fraction of the time a server of its own would take. The prefix is made
# on first use; Wine's own messages are kept off the output.
set -eu
loader=$1
prefix=$2
shift 2
WINEPREFIX=$prefix
WINEDEBUG=-all
# No offer to install .NET or HTML support when the prefix is made.
WINEDLLOVERRIDES='mscoree,mshtml='
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
server=$(dirname "$loader")/wineserver

# Every Wine process first maps the page of system data that Windows
# programs read at its fixed address, 0x7ffe0000. Debian's loader is not
# position independent and sits at 0x7d000000, and Linux starts its brk
# heap on a random page in the gigabyte above it: roughly once in 7,000
# starts that heap covers 0x7ffe0000, and Wine ends the process with status
# 1, or fails the CreateProcess that starts it, before the program is loaded
# (docs/windows.md). Without address randomization the heap starts right
# after the loader, far below. The setting is inherited, so it holds for
# every program a test starts too.
# Where the system refuses it (a container's system call filter may), Wine
# runs as it is.
norandom='setarch -R'
setarch -R true 2>/dev/null || norandom=

# Test discovery and the tests run in parallel, so several may find no
# prefix at once: one makes it, the others wait for it.
if [ ! -e "$prefix/.ready" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -e "$prefix/.ready" ]; then
      $norandom "$loader" wineboot --init >/dev/null 2>&1
      touch "$prefix/.ready"
    fi
  ) 9>"$prefix.lock"
fi

case ${1-} in
  # The server and the service processes that the first program under it
  # starts outlive this script: their output must not hold the pipe of
  # whoever started the script, or of the first test, open to the end.
  # A server already up for this prefix serves this run as well.
  --start)
    "$server" -p </dev/null >/dev/null 2>&1 || :
    exec $norandom "$loader" wineboot </dev/null >/dev/null 2>&1
    ;;
  # Nothing to end when the server has already gone.
  --stop) "$server" -k 2>/dev/null || : ; exit 0 ;;
esac
exec $norandom "$loader" "$@"
