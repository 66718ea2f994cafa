#!/usr/bin/env bash
# The message window in a real terminal: a report that scrolls and wraps,
# the closing wait, Esc during the work, and a break during the work.
set -eu
probe=$1
data_dir=$2
here=$(cd "$(dirname "$0")" && pwd)
TMUX_NAME=cofferlok-messages-$$
source "$here/tmux_lib.sh"
trap 'tmux_stop' EXIT

fail() { echo "$1" >&2; screen >&2; exit 1; }

tmux_start
keys "$probe $data_dir; echo EXIT=\$?" Enter
wait_for "Protect Directory (C:\\WORK\\*.*)"
wait_for "Hit Any Key to Continue."
wait_for "Any key Continue"
screen | grep -qF "FILE12.TXT. Done." || fail "last line of the report not shown"
screen | grep -qF "FILE05.TXT" && fail "the report did not scroll"
screen | grep -qE '[^=]={7}\|' || fail "the wrapped end of the long line is not on its own row"
keys q
wait_for "Protect File (C:\\WORK\\ESC.TXT)"
wait_for "Protecting chunk 3. Done."
wait_for "Esc Stop   y n Answer when asked"
keys Escape
wait_for "User Aborted..."
wait_for "Hit Any Key to Continue."
keys Escape
wait_for "Unprotect (C:\\WORK\\BREAK.CLF)"
wait_for "Protecting chunk 2. Done."
keys C-c
wait_for "EXIT=0"
screen | grep -qF "ESC_REQUEST=1 BREAK=1" || fail "a break did not end the window"
echo "e2e message window: ok"
