#!/usr/bin/env bash
# Walks Set Home Path in a real terminal on a temporary drive: the drive
# menu, the tree of the drive, a directory chosen, and the home mark on it
# when the tree is opened again.
set -eu
program=$1
here=$(cd "$(dirname "$0")" && pwd)
TMUX_NAME=cofferlok-home-$$
source "$here/tmux_lib.sh"
drive=$(mktemp -d)
trap 'tmux_stop; rm -rf "$drive"' EXIT
mkdir -p "$drive/alpha/one" "$drive/beta" "$drive/gamma"

tmux_start
# Started in the drive's folder, so C: is the current drive.
keys "cd '$drive' && DOS_DRIVES='C=$drive' $program; echo EXIT=\$?" Enter
wait_for "MANAGE FILES" 20
keys m Enter
wait_for "Set Defaults"
keys Enter
wait_for "Set Home Path"
keys Enter
wait_for "Select a Drive"
keys Enter
wait_for "SET HOME DIR"
wait_for "ALPHA"
wait_for "GAMMA"
keys Down
wait_for 'C:\ALPHA'
keys Enter
wait_gone "SET HOME DIR"
# Open the tree again: ALPHA now carries the home colour (yellow on blue).
keys Enter
wait_for "Select a Drive"
keys Enter
wait_for "SET HOME DIR"
tmux_cmd capture-pane -p -e -t main | grep -q $'\e\\[93mALPHA' ||
  { echo "home mark missing" >&2; tmux_cmd capture-pane -p -e -t main | cat -v >&2; exit 1; }
for k in Escape Escape Escape Escape Escape; do keys $k; done
quit_yes
echo "e2e set home: ok"
