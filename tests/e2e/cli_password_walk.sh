#!/usr/bin/env bash
# The command line's password in a real terminal at 80x25, under /bin/sh
# with job control: what is typed never shows (while a password is
# checked, after Ctrl-Z and fg), Ctrl-D and Ctrl-C end the asking, and a
# password file that never writes is left on Ctrl-C. Then the menus where
# no shell could continue them: Ctrl-Z rings and the screen stays, and
# Ctrl-C leaves nothing of it behind.
set -eu
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
TMUX_NAME=cofferlok-password-$$
source "$here/tmux_lib.sh"
work=$(mktemp -d)
drive=$work/drive
trap 'tmux_stop; rm -rf "$work"' EXIT
fail() {
  echo "e2e password: $1" >&2
  screen >&2
  exit 1
}

mkdir -p "$drive/proj"
for i in 1 2 3; do echo "note $i" >"$drive/proj/Notes file $i.txt"; done
echo "Open Sesame" >"$work/pw"
DOS_DRIVES="C=$drive" "$program" protect --keep --password-file "$work/pw" \
  "$drive/proj" "$drive/proj.clf" >/dev/null
mkfifo "$work/never written"

tmux_cmd -f /dev/null new-session -d -s main -x 80 -y 25 \
  "env -i PATH=$PATH HOME=$HOME TERM=xterm-256color PS1='sh\$ ' /bin/sh -i"
tmux_cmd set-option -g status off >/dev/null
tmux_cmd resize-window -t main -x 80 -y 25 2>/dev/null || true
tty=$(tmux_cmd display-message -p -t main '#{pane_tty}')
echo_mode() { stty -a -F "$tty" | grep -o -- ' -\?echo ' | tr -d ' '; }
never_shown() {
  local word
  for word in "$@"; do
    ! screen | grep -qF -- "$word" || fail "'$word' was shown"
  done
}
prompts() { screen | grep -c "Enter Password to Read CLF:" || true; }
keys "cd '$work'; export DOS_DRIVES='C=$drive'; clear; echo READY" Enter
wait_for READY

# A wrong password, then the right one typed while the wrong one is checked:
# neither shows, and what was typed during the check is dropped.
keys "clear; $program list drive/proj.clf; echo EXIT=\$?" Enter
wait_for "Enter Password to Read CLF:"
tmux_cmd send-keys -t main guess Enter
sleep 0.05
tmux_cmd send-keys -t main "Open Sesame" Enter
wait_for "Wrong password; try again."
[ "$(echo_mode)" = -echo ] || fail "the echo is on between the tries"
sleep 0.5
if ! screen | grep -qF "EXIT="; then keys "Open Sesame" Enter; fi
wait_for "EXIT=0"
wait_for "proj/Notes file 3.txt"
never_shown guess "Open Sesame"
[ "$(echo_mode)" = echo ] || fail "the echo is not back at the end"

# Ctrl-Z at the prompt: the shell gets the terminal with its echo; fg: the
# prompt again, the echo off, and the line typed before the stop forgotten.
keys "clear; $program list drive/proj.clf; echo EXIT=\$?" Enter
wait_for "Enter Password to Read CLF:"
keys abc
keys C-z
wait_for "sh\$"
keys "stty -a | grep -o -- ' -\\?echo ' > stopped; echo STOPPED" Enter
wait_for STOPPED
[ "$(tr -d ' ' <"$work/stopped")" = echo ] || fail "stopped with the echo off"
keys "clear; fg" Enter
for ((i = 0; i < 50; i++)); do
  [ "$(prompts)" -ge 1 ] && break
  sleep 0.1
done
[ "$(prompts)" = 1 ] || fail "no prompt after fg"
[ "$(echo_mode)" = -echo ] || fail "the echo is on after fg"
keys "Open Sesame" Enter
wait_for "proj/Notes file 3.txt"
never_shown abc "Open Sesame" "Wrong password"

# The same at a question: the shell gets its modes, fg shows the question
# again and its key still answers it.
keys "clear; $program protect --keep --password-file pw drive/proj drive/proj.clf; echo EXIT=\$?" Enter
wait_for "already exists,OverWrite?"
keys C-z
wait_for "sh\$"
keys "stty -a | grep -o -- ' -\\?icanon \| -\\?echo ' | tr -d '\\n' > stopped; echo STOPPED" Enter
wait_for STOPPED
[ "$(tr -d ' ' <"$work/stopped")" = icanonecho ] || fail "stopped in the question's modes: $(cat "$work/stopped")"
keys "clear; fg" Enter
wait_for "already exists,OverWrite? [y/n]"
keys n
wait_for "Aborting Protection."

# Ctrl-D at the prompt ends with a line saying so; Ctrl-C with 130.
keys "clear; $program verify drive/proj.clf; echo EXIT=\$?" Enter
wait_for "Enter Password to Read CLF:"
keys C-d
wait_for "EXIT=1"
wait_for "cofferlok: no password was typed; nothing was done"
wait_for "drive/proj.clf: not verified"
keys "clear; $program cat drive/proj.clf 'proj/Notes file 1.txt'; echo EXIT=\$?" Enter
wait_for "Enter Password to Read CLF:"
keys C-c
wait_for "EXIT=130"
keys "stty -a | grep -o -- ' -\\?echo ' > after; echo AFTER" Enter
wait_for AFTER
[ "$(tr -d ' ' <"$work/after")" = echo ] || fail "the echo is not back after Ctrl-C"

# A password file that never writes: Ctrl-C ends the wait, on the command
# line and in the viewer's screen alike.
keys "clear; $program list --password-file 'never written' drive/proj.clf; echo EXIT=\$?" Enter
sleep 0.5
keys C-c
wait_for "EXIT=130"
keys "clear; $program view --password-file 'never written' drive/proj.clf 'proj/Notes file 1.txt'; echo EXIT=\$?" Enter
for ((i = 0; i < 50; i++)); do
  [ "$(tmux_cmd display-message -p -t main '#{alternate_on}')" = 1 ] && break
  sleep 0.1
done
keys C-c
wait_for "EXIT=130"
[ "$(tmux_cmd display-message -p -t main '#{alternate_on}')" = 0 ] || fail "screen not given back"

# The menus with no job-control shell above them: as a window's own command
# (under `sh -c`, whose group has no parent in the session). Ctrl-Z rings
# and the menus stay; Ctrl-C ends the program and takes its screen along.
tmux_cmd set-option -g monitor-bell on >/dev/null
tmux_cmd set-option -g bell-action any >/dev/null
tmux_cmd set-option -g remain-on-exit on >/dev/null
tmux_cmd new-window -t main -n orphan \
  "cd '$work'; env DOS_DRIVES='C=$drive' TERM=xterm-256color $program; echo EXIT=\$?; sleep 60"
tmux_cmd select-window -t main:orphan
screen() { tmux_cmd capture-pane -p -t main:orphan; }
wait_for "MANAGE FILES" 20
keys C-z
sleep 0.5
screen | grep -qF "MANAGE FILES" || fail "the menus went away on Ctrl-Z"
[ "$(tmux_cmd display-message -p -t main:orphan '#{window_bell_flag}')" = 1 ] || fail "no bell"
[ "$(tmux_cmd display-message -p -t main:orphan '#{alternate_on}')" = 1 ] || fail "screen given back"
keys Enter
wait_for "Overview" || fail "keys do not work after Ctrl-Z"
keys Escape
wait_gone "Overview"
keys C-c
wait_for "EXIT="
! screen | grep -qF -- "MANAGE FILES" || fail "the menus stay behind after Ctrl-C"
! screen | grep -qF -- "░" || fail "the screen's background stays behind after Ctrl-C"
echo "e2e password: ok"
