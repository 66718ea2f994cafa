#!/usr/bin/env bash
# Under /bin/sh in tmux at 80x25: every signal that ends the program leaves
# the terminal as it was (modes, main screen, cursor, no paste marks), and
# Ctrl-Z then fg gives back a working program with its screen redrawn.
set -eu
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
TMUX_NAME=cofferlok-signals-$$
source "$here/tmux_lib.sh"
work=$(mktemp -d)
drive=$work/drive
mkdir "$drive"
trap 'tmux_stop; rm -rf "$work"' EXIT

tmux_cmd -f /dev/null new-session -d -s main -x 80 -y 25 \
  "env -i PATH=$PATH HOME=$HOME TERM=xterm-256color PS1='sh\$ ' /bin/sh -i"
tmux_cmd set-option -g status off >/dev/null
tmux_cmd resize-window -t main -x 80 -y 25 2>/dev/null || true
pane_flag() { tmux_cmd display-message -p -t main "#{$1}"; }
fail() { echo "$1" >&2; screen >&2; exit 1; }

keys "stty -g > $work/before; clear; echo READY" Enter
wait_for READY

start_program() {
  keys "clear; DOS_DRIVES='C=$drive' sh -c 'echo \$\$ > $work/pid; exec $program'; echo EXIT=\$?" Enter
  wait_for "MANAGE FILES" 20
}

# What the shell sees once the program is gone: its modes, the main screen,
# a visible cursor and plain pasted text.
check_given_back() {
  local what=$1
  keys "stty -g > $work/after; echo BACK-$what" Enter
  wait_for "BACK-$what"
  cmp -s "$work/before" "$work/after" || fail "$what: stty -g changed: $(cat "$work/after")"
  [ "$(pane_flag alternate_on)" = 0 ] || fail "$what: still on the alternate screen"
  [ "$(pane_flag cursor_flag)" = 1 ] || fail "$what: cursor hidden"
  keys "cat -v > $work/paste" Enter
  tmux_cmd set-buffer -b probe "pasted"
  tmux_cmd paste-buffer -p -d -b probe -t main
  sleep 0.2
  keys Enter C-d
  [ "$(cat "$work/paste")" = pasted ] || fail "$what: paste marks still on: $(cat -v "$work/paste")"
}

for sig in TRAP SYS USR1 USR2 ALRM PIPE VTALRM PROF XCPU XFSZ STKFLT PWR; do
  start_program
  kill -s "$sig" "$(cat "$work/pid")"
  wait_for "EXIT=" 10
  check_given_back "$sig"
done

# Ctrl-Z: the shell gets the terminal; fg: the screen is drawn whole again
# and keys work.
start_program
keys C-z
wait_for "sh\$" 10
check_given_back TSTP
keys "clear; fg" Enter
wait_for "MANAGE FILES" 10
keys Enter
wait_for "Overview" 10 || fail "keys do not work after fg"
keys Escape
wait_gone "Overview"
keys Escape
wait_for "Yes"
keys Enter
# The shell drops the rest of a command line whose job was stopped: no EXIT= here.
wait_gone "MANAGE FILES" 10
for ((i = 0; i < 50; i++)); do kill -0 "$(cat "$work/pid")" 2>/dev/null || break; sleep 0.1; done
kill -0 "$(cat "$work/pid")" 2>/dev/null && fail "the program did not end after fg"
check_given_back END
echo "e2e signals: ok"
