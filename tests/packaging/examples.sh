# SPDX-License-Identifier: MIT
# Shared by the tests that run the examples of the pages (sourced, POSIX
# sh, after lib.sh). The page is the witness: each test takes the examples
# and the output they show from the page itself, runs them on their system
# and compares what they print with what the page shows.
#
# An example is a block of lines: a session, whose lines that start with
# its prompt are commands and the others what they print ("$ " for sh,
# "C:\work>" or "C:\WORK>" for cmd and DOS, "PS C:\work>" for PowerShell),
# or a file the sessions use: a batch file (its first line @echo off, in
# either case) or a script (its first line #!). Every other block is no
# example: a report quoted in the text, a list of files.

# examples_split KIND PAGE DIR: writes the blocks of PAGE to DIR/1,
# DIR/2, ... and DIR/index, one line "N|SIGNATURE" per block, where
# SIGNATURE is the prompt of a session, "batch", "script" or "text". KIND:
#   man       the literal displays (.Bd -literal) of the EXAMPLES section
#             of a manual page, with roff's escapes \e, \- and \& undone
#   md:TITLE  the fenced blocks of the section "## TITLE" of a Markdown page
#   txt       the blocks indented by two spaces of a README.TXT, without the
#             indent and the CRs
examples_split() {
  rm -rf "$3"
  mkdir -p "$3"
  tr -d '\r' <"$2" | awk -v kind="$1" -v dir="$3" '
    function unroff(s,   out, i, c) {
      out = ""
      while ((i = index(s, "\\")) > 0) {
        out = out substr(s, 1, i - 1)
        c = substr(s, i + 1, 1)
        if (c == "e") out = out "\\"
        else if (c == "-") out = out "-"
        else if (c != "&") { print "unknown roff escape \\" c " in: " s > "/dev/stderr"; bad = 1 }
        s = substr(s, i + 2)
      }
      return out s
    }
    function start() { n++; lines = 0 }
    function line(s) {
      if (lines++ == 0) {
        sig = "text"
        if (match(s, /^(PS )?[A-Z]:\\[^>]*>/)) sig = substr(s, 1, RLENGTH)
        else if (s ~ /^\$ /) sig = "$"
        else if (tolower(s) == "@echo off") sig = "batch"
        else if (s ~ /^#!/) sig = "script"
        print n "|" sig > (dir "/index")
      }
      print s > (dir "/" n)
    }
    kind == "man" {
      if (/^\.Sh /) { section = $2; next }
      if (section != "EXAMPLES") next
      if (/^\.Bd -literal/) { inside = 1; start(); next }
      if (/^\.Ed/) { inside = 0; next }
      if (!inside) next
      if (/^[.\047]/) { print "a request inside a display: " $0 > "/dev/stderr"; bad = 1 }
      line(unroff($0))
      next
    }
    kind ~ /^md:/ {
      if (/^## /) { section = substr($0, 4); next }
      if (section != substr(kind, 4)) next
      if (/^```/) { inside = !inside; if (inside) start(); next }
      if (inside) line($0)
      next
    }
    kind == "txt" {
      if (/^  [^ ]/ || (inside && /^  /)) { if (!inside) start(); inside = 1; line(substr($0, 3)) }
      else inside = 0
    }
    END { if (n == 0) print "no blocks" > "/dev/stderr"; exit bad || n == 0 }
  ' || fail "cannot take the examples from $2"
}

# examples_check DIR TABLE LABEL: the examples among the blocks of DIR (all
# but the text blocks) are, in order, the rows of TABLE, one per example:
# "SIGNATURE|SYSTEM|NAME" (NAME, for a file, what the sessions call it).
# Writes DIR/examples, one line "N|SIGNATURE|SYSTEM|NAME" per example.
examples_check() {
  grep -v '|text$' "$1/index" | cut -d'|' -f2 >"$1/found"
  cut -d'|' -f1 "$2" | diff -u - "$1/found" >"$1/found.diff" ||
    { cat "$1/found.diff"; fail "$3 does not hold the examples this test runs, in this order (above: - expected, + found)"; }
  grep -v '|text$' "$1/index" | cut -d'|' -f1 | paste -d'|' - "$2" >"$1/examples"
}

# examples_of DIR SYSTEM KIND: the numbers of the examples of DIR for
# SYSTEM that are sessions (KIND session) or files (KIND file), with their
# names, as "N|NAME" lines.
examples_of() {
  awk -F'|' -v sys="$2" -v kind="$3" '
    $3 == sys && (kind == "file") == ($2 == "batch" || $2 == "script") { print $1 "|" $4 }
  ' "$1/examples"
}

# session_lines DIR N: the lines of session N as "C|line" for a command
# (the prompt taken off after the line) and "O|line" for its output.
session_lines() {
  prompt=$(sed -n "s/^$2|//p" "$1/index")
  [ "$prompt" != '$' ] || prompt='$ '
  # From the environment, since awk -v would take a backslash in the prompt
  # for an escape.
  PROMPT=$prompt awk '
    BEGIN { prompt = ENVIRON["PROMPT"] }
    index($0, prompt) == 1 { print "C|" substr($0, length(prompt) + 1); next }
    { print "O|" $0 }
  ' "$1/$2"
}

# same_transcript EXPECTED ACTUAL LABEL: what the examples printed, their
# commands in between, is what the page shows. A line's CR is what a
# console shows of CR LF, so it is dropped.
same_transcript() {
  sed 's/\r$//' "$2" >"$2.shown"
  diff -u "$1" "$2.shown" >"$2.diff" ||
    { cat "$2.diff"; fail "the examples of $3 printed other lines than it shows (above: - page, + run)"; }
}

# The examples of the manual page's EXAMPLES section, in order: the
# signature of each, the system it is for, and a file's name.
man_examples() {
  cat <<'TABLE'
$|sh|
$|sh|
script|sh|count.sh
$|sh|
C:\work>|cmd|
batch|dos|COUNT.BAT
C:\WORK>|dos|
TABLE
}
