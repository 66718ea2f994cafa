#!/usr/bin/env bash
# View File on containers that cannot be opened: an empty one, a foreign file
# and an unreadable one. Each message must be readable in the terminal over
# the drive menu that follows, and go away with the next key.
set -eu
program=$1
here=$(cd "$(dirname "$0")" && pwd)
TMUX_NAME=cofferlok-console-$$
source "$here/tmux_lib.sh"
drive=$(mktemp -d)
trap 'tmux_stop; chmod -R u+rwx "$drive"; rm -rf "$drive"' EXIT
: >"$drive/empty.clf"
head -c 200 /dev/zero | tr '\0' 'x' >"$drive/foreign.clf"
printf 'x%.0s' $(seq 64) >"$drive/locked.clf"
chmod 000 "$drive/locked.clf"

tmux_start
keys "cd '$drive' && DOS_DRIVES='C=$drive' $program; echo EXIT=\$?" Enter
wait_for "MANAGE FILES" 20
keys v Enter
wait_for "View File"

# open_from_view_file COLUMN-MOVES: from the View pull-down to the file list,
# then Right as often as given and Enter on that file.
open_from_view_file() {
  local moves=$1 i
  keys Enter
  wait_for "Select a Drive"
  keys Enter
  wait_for '\(ROOT)'
  keys Enter
  wait_for "End of Directory"
  for ((i = 0; i < moves; i++)); do keys Right; done
}

check_message() {  # check_message LINE1 LINE2
  wait_for "$1"
  wait_for "$2"
  wait_for "Select a Drive"  # the message stays over the next choice
  sleep 0.5
  screen | grep -qF -- "$1" || { echo "message went before a key: $1" >&2; exit 1; }
  keys Escape  # leaves the drive menu: the redraw may cover it now
  wait_gone "$1"
  wait_for "View Directory"
}

open_from_view_file 0
keys Enter
check_message 'Error Opening: C:\EMPTY.CLF' 'Not a Cofferlok file: too short.'

open_from_view_file 1
keys Enter
check_message 'Error Opening: C:\FOREIGN.CLF' 'Not a Cofferlok file of a known format.'

open_from_view_file 2
# No permission bit stops root from reading: take the file away instead, so
# the open fails either way.
if [ "$(id -u)" -eq 0 ]; then rm -f "$drive/locked.clf"; fi
keys Enter
wait_for 'Error Opening: C:\LOCKED.CLF'
wait_for "Select a Drive"
if screen | grep -qF "Not a Cofferlok"; then
  # The earlier messages are gone; an unreadable file has only the first line.
  echo "unexpected second line for an unreadable file" >&2
  screen >&2
  exit 1
fi
keys Escape
wait_gone 'Error Opening: C:\LOCKED.CLF'

keys Escape
keys Escape
quit_yes
echo "e2e console messages: ok"
