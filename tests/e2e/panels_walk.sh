#!/usr/bin/env bash
# The container-name and password panels in a real terminal: what is typed,
# what the screen shows (the password only masked), and what they return.
set -eu
probe=$1
data_dir=$2
here=$(cd "$(dirname "$0")" && pwd)
TMUX_NAME=cofferlok-panels-$$
source "$here/tmux_lib.sh"
trap 'tmux_stop' EXIT

tmux_start
keys "$probe $data_dir; echo EXIT=\$?" Enter
wait_for "Enter Name of Cofferlok File to Create"
wait_for ".CLF"
wait_for "ESC - Abort"
keys "a.b" Enter
wait_for "That Name is Invalid! Enter Another Name."
keys Home "memo" Enter
wait_for "Enter Password to protect CLF"
keys "   " Enter
wait_for "That PassWord is Invalid! Enter Another PassWord."
keys "swordfish" Enter
wait_for "EXIT=0"
screen | grep -qF "NAME=memo" || { echo "name not returned" >&2; screen >&2; exit 1; }
screen | grep -qF "PASS-LENGTH=9" || { echo "password not returned" >&2; screen >&2; exit 1; }
if tmux_cmd capture-pane -p -S - -t main | grep -q swordfish; then
  echo "the password was shown" >&2
  exit 1
fi

# Pasted passwords: too long for the field is refused whole; one that fits
# arrives whole, and its line end does not confirm it.
paste() {
  tmux_cmd set-buffer -b probe "$1"
  tmux_cmd paste-buffer -p -d -b probe -t main
  sleep 0.3
}
keys "clear; $probe $data_dir; echo EXIT=\$?" Enter
wait_for "Enter Name of Cofferlok File to Create"
keys "memo" Enter
wait_for "Enter Password to protect CLF"
paste "$(printf 'z%.0s' $(seq 40))"
screen | grep -qF '*' && { echo "a paste longer than the field was typed" >&2; screen >&2; exit 1; }
paste "Correct-Horse-Battery-Staple-#32
"
wait_for "********************************"
screen | grep -qF "EXIT=" && { echo "a pasted line end confirmed the password" >&2; exit 1; }
keys Enter
wait_for "EXIT=0"
screen | grep -qF "PASS-LENGTH=32" || { echo "pasted password not whole" >&2; screen >&2; exit 1; }
echo "e2e panels: ok"
