#!/usr/bin/env bash
# Starts cofferlok at 80x25, waits for the bar, opens a pull-down, quits, and
# checks that the terminal is given back as it was.
set -eu
program=$1
here=$(cd "$(dirname "$0")" && pwd)
TMUX_NAME=cofferlok-e2e-$$
source "$here/tmux_lib.sh"
drive=$(mktemp -d)
trap 'tmux_stop; rm -rf "$drive"' EXIT

tmux_start
keys "stty -a | grep -o -- '-\\?icanon' > $drive/stty-before; clear; echo BEFORE-MARK" Enter
wait_for BEFORE-MARK
keys "DOS_DRIVES='C=$drive' $program; echo EXIT=\$?" Enter
wait_for "MANAGE FILES" 20
wait_gone BEFORE-MARK
keys Enter
wait_for "Overview"
wait_for "Tutorial"
keys Escape
wait_gone "Overview"
keys Escape
quit_yes
screen | grep -qF BEFORE-MARK || { echo "main screen not restored" >&2; screen >&2; exit 1; }
keys "stty -a | grep -o -- '-\\?icanon' > $drive/stty-after" Enter
sleep 0.5
cmp "$drive/stty-before" "$drive/stty-after" || { echo "terminal modes not restored" >&2; exit 1; }
echo "e2e spine: ok"
