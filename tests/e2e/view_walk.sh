#!/usr/bin/env bash
# Protect File through the menus, then View File on the new container in a
# real terminal: End, PgUp, Right, Esc, each checked on the screen; in both
# container formats. Then `cofferlok view` on the same container.
set -eu
program=$1
here=$(cd "$(dirname "$0")" && pwd)
TMUX_NAME=cofferlok-view-$$
source "$here/tmux_lib.sh"
drive=$(mktemp -d)
trap 'tmux_stop; rm -rf "$drive"' EXIT

fail() {
  echo "e2e view: $*" >&2
  screen >&2
  exit 1
}

# 100 lines wider than the view: "line NNNN", dots, "right NNNN" at column 58.
make_text() {
  python3 - "$1" <<'PY'
import sys
with open(sys.argv[1], "w", newline="") as f:
    for i in range(100):
        f.write("line %04d" % i + "." * 49 + "right %04d\r\n" % i)
PY
}

# Row 8 of the pane (the view's first line) starts with the text, right
# after the frame's left edge.
first_line_is() {
  screen | sed -n 8p | grep -qF "║$1" && return 0
  fail "first line: wanted '$1', got '$(screen | sed -n 8p)'"
}

walk() {  # walk FORMAT: protects C:\WORK\NOTES.TXT into C:\WORK\NOTES.CLF and views it
  local format=$1
  rm -rf "$drive/work" && mkdir -p "$drive/work"
  make_text "$drive/work/notes.txt"
  tmux_start
  keys "cd '$drive' && CLF_FORMAT=$format DOS_DRIVES='C=$drive' $program; echo EXIT=\$?" Enter
  wait_for "MANAGE FILES" 20

  # Protect File: the container's place (C:\WORK), its name, the password, the file.
  keys m Enter
  wait_for "Set Defaults"
  keys Down Enter
  wait_for "Protect Directory"
  keys Enter
  wait_for "Select a Drive"
  keys Enter
  wait_for "Locate and Select Directory to Protect to"
  keys Down
  wait_for 'C:\WORK '
  keys Enter
  wait_for "Enter Name of Cofferlok File to Create"
  keys notes Enter
  wait_for "Enter Password to protect CLF"
  keys "Open Sesame" Enter
  wait_for "Select a Drive"
  keys Enter
  wait_for "Locate and Select File to Protect"
  keys Down
  wait_for 'C:\WORK '
  keys Enter
  wait_for "NOTES.TXT"
  keys Enter
  wait_for "Hit Any Key to Continue." 60
  screen | grep -qF 'Done Protecting C:\WORK\notes.CLF.' || fail "protect did not finish"
  keys Space
  wait_gone "Hit Any Key"
  [ -f "$drive/work/notes.clf" ] || fail "no container"
  [ ! -e "$drive/work/notes.txt" ] || fail "the original is still there"

  # View File: the container, its password, the viewer.
  keys Right
  wait_for "View Directory"
  keys Enter
  wait_for "Select a Drive"
  keys Enter
  wait_for "Locate and Select Cofferlok to View From"
  open_container 1 'C:\WORK' NOTES.CLF "Open Sesame"
  wait_for "Viewing File: NOTES.TXT"
  wait_for "Esc Close"
  first_line_is "line 0000....."
  screen | sed -n 22p | grep -qF "line 0014" || fail "the 15th line"
  keys End
  first_line_is "line 0090....."
  screen | sed -n 17p | grep -qF "line 0099" || fail "the last line"
  keys PPage
  first_line_is "line 0075....."
  keys Right
  first_line_is "right 0075"
  keys Escape
  wait_gone "Viewing File"
  wait_for "Select a Drive"
  keys Escape
  keys Escape
  keys Escape
  quit_yes
  tmux_stop
}

walk secure
[ "$(head -c 33 "$drive/work/notes.clf" | tail -c 1 | od -An -tu1 | tr -d ' ')" -ge 160 ] ||
  fail "the default container is not in the secure format"
walk legacy
[ "$(head -c 33 "$drive/work/notes.clf" | tail -c 1 | od -An -tu1 | tr -d ' ')" = 0 ] ||
  fail "CLF_FORMAT=legacy made no legacy container"

# The command line's view of the same container, the password in its panel.
tmux_start
keys "cd '$drive' && DOS_DRIVES='C=$drive' $program view work/notes.clf notes.txt; echo EXIT=\$?" Enter
wait_for "Enter Password to Read CLF" 20
keys "Open Sesame" Enter
wait_for "Viewing File: NOTES.TXT"
first_line_is "line 0000....."
keys End
first_line_is "line 0090....."
keys Escape
wait_for "EXIT=0"
echo "e2e view walk: ok"
