#!/usr/bin/env bash
# Copy Files (over a file that exists), Rename File (a taken name refused,
# then a move to another directory) and Delete Files walked through the
# menus in a real terminal on a temporary drive; the files are checked byte
# for byte after each.
set -eu
program=$1
here=$(cd "$(dirname "$0")" && pwd)
TMUX_NAME=cofferlok-files-$$
source "$here/tmux_lib.sh"
drive=$(mktemp -d)
trap 'tmux_stop; rm -rf "$drive"' EXIT

fail() {
  echo "e2e files: $*" >&2
  screen >&2
  exit 1
}

# same FILE TEXT: the file holds exactly TEXT.
same() {
  [ -f "$1" ] || fail "missing: $1"
  [ "$(cat "$1")" = "$2" ] || fail "$1 holds '$(cat "$1")', not '$2'"
}

mkdir -p "$drive/src" "$drive/dst"
printf 'alpha' >"$drive/src/a.txt"
printf 'beta' >"$drive/src/b.txt"
printf 'to be deleted' >"$drive/src/del.txt"
printf 'old beta' >"$drive/dst/b.txt"

tmux_start
keys "cd '$drive' && DOS_DRIVES='C=$drive' $program; echo EXIT=\$?" Enter
wait_for "MANAGE FILES" 20
keys m Enter
wait_for "Copy File(s)"

# Copy A.TXT and B.TXT into C:\DST; B.TXT is there already: overwrite it.
# The tree lists directories in the disk's order, so its keys go by letter.
keys c Enter
wait_for "Select a Drive"
keys Enter
wait_for "Copy Files     Locate and Select File(s) to Copy"
keys s
wait_for 'C:\SRC '
keys Enter
wait_for "DEL.TXT"
keys Enter Right Enter
wait_for 'C:\SRC\<Selected Files>'
keys F10
wait_for "Select a Drive"
keys Enter
wait_for "Copy Files     Locate and Select Directory to Copy File(s) to"
keys d
wait_for 'C:\DST '
keys Enter
wait_for 'Copy File(s) to C:\DST\'
wait_for "File Exists, OverWrite? (y/N)"
screen | grep -qF "Copying A.TXT...Done." || fail "A.TXT not copied first"
same "$drive/dst/b.txt" "old beta"
keys y
wait_for "Hit Any Key to Continue."
screen | grep -qF "File Exists, OverWrite? (y/N)Done." || fail "B.TXT not overwritten"
screen | grep -qF "Done..." || fail "the copy did not end"
same "$drive/dst/a.txt" "alpha"
same "$drive/dst/b.txt" "beta"
same "$drive/src/b.txt" "beta"
[ "$(ls -A "$drive/dst" | wc -l)" = 2 ] || fail "more than the two copies in DST"
keys Space
wait_for "Select a Drive"  # the next copy is offered
keys Escape
wait_gone "Select a Drive"

# Rename C:\SRC\A.TXT into C:\DST: B.TXT is taken there, RENAMED.TXT is not.
keys r Enter
wait_for "Select a Drive"
keys Enter
wait_for "Rename File    Locate and Select File to Rename"
keys s
wait_for 'C:\SRC '
keys Enter
wait_for "DEL.TXT"
keys Enter
wait_for "Rename File    Locate and Select Directory to Rename File To"
keys d
wait_for 'C:\DST '
keys Enter
wait_for "Enter New Name For File"
screen | grep -qF "A.TXT" || fail "the panel does not start with the old name"
keys C-F10 "b.txt" Enter
wait_for "That Name is Invalid! Enter Another Name."
keys C-F10 "RENAMED.TXT" Enter
wait_for "Hit Any Key to Continue."
for line in "Renaming from:" 'C:\SRC\A.TXT' "To:" 'C:\DST\RENAMED.TXT' "Done..."; do
  screen | grep -qF -- "$line" || fail "the rename window lacks: $line"
done
[ ! -e "$drive/src/a.txt" ] || fail "A.TXT is still in SRC"
same "$drive/dst/renamed.txt" "alpha"
same "$drive/dst/b.txt" "beta"
keys Space
wait_for "Select a Drive"
keys Escape
wait_gone "Select a Drive"

# Delete C:\SRC\DEL.TXT.
keys d Enter
wait_for "Select a Drive"
keys Enter
wait_for "Delete Files   Locate and Select File(s) to Delete"
keys s
wait_for 'C:\SRC '
keys Enter
wait_for "DEL.TXT"
keys Right Enter
wait_for 'C:\SRC\DEL.TXT'
keys F10
wait_for 'Delete File(s) from C:\SRC\'
wait_for "Deleting DEL.TXT...Are You Sure?[y/n]"
same "$drive/src/del.txt" "to be deleted"
keys y
wait_for "Hit Any Key to Continue."
screen | grep -qF "Y ...Deleted." || fail "DEL.TXT not reported deleted"
screen | grep -qF "Done with selected files." || fail "the delete did not end"
[ ! -e "$drive/src/del.txt" ] || fail "DEL.TXT is still there"
same "$drive/src/b.txt" "beta"
keys Space
wait_for "Select a Drive"
keys Escape
wait_gone "Select a Drive"

keys Escape
keys Escape
quit_yes
echo "e2e files walk: ok"
