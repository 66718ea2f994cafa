#!/usr/bin/env bash
# Select Printer, Print File and Print Directory walked through the menus in
# a real terminal: a definition made by pdefine is chosen in C:\PD, a stored file (two
# copies) and the stored tree are printed on LPT1, and the bytes that
# arrived are checked. LPT1 is the private CUPS server's queue when its
# helper is given (the second argument), else a file: printer.
set -eu
build=$(cd "$1" && pwd)
helper=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
TMUX_NAME=cofferlok-print-$$
source "$here/tmux_lib.sh"
top=$(mktemp -d)
hp=
cleanup() {
  tmux_stop
  [ -n "$hp" ] && kill "$hp" 2>/dev/null && wait "$hp" 2>/dev/null
  rm -rf "$top"
}
trap cleanup EXIT
drive=$top/drive
prog=$top/prog
out=$top/lpt1.prn
lpt1="file:$out"
cups_env=
if [ -n "$helper" ]; then
  mkfifo "$top/helper.in"
  "$helper" <"$top/helper.in" >"$top/helper.info" &
  hp=$!
  exec 3>"$top/helper.in"
  for ((i = 0; i < 100; i++)); do
    [ "$(grep -c = "$top/helper.info" 2>/dev/null || true)" = 4 ] && break
    sleep 0.1
  done
  value() { sed -n "s/^$1=//p" "$top/helper.info"; }
  [ -n "$(value CUPS_SERVER)" ] || { echo "e2e print: no CUPS server" >&2; exit 1; }
  lpt1="cups:$(value CUPS_QUEUE)"
  jobs=$(value CUPS_JOBS)
  mkdir -p "$top/client"
  cups_env="CUPS_SERVER='$(value CUPS_SERVER)' CUPS_SERVERROOT='$top/client' HOME='$top/client'"
fi

fail() {
  echo "e2e print: $*" >&2
  screen >&2
  exit 1
}

# The program in a folder of its own: PRINTER.INF is written beside it.
mkdir -p "$drive/pd" "$drive/vault" "$drive/work/proj/sub" "$prog" "$top/config"
cp "$build/cofferlok" "$build/cfs_c.nvw" "$build/cofr_c.hlp" "$build/cofr_m.hlp" "$prog/"

# The definition, made by pdefine's dialogue with its keys piped in: LPT1,
# graphics characters, 120 hics per inch, reset ESC @, bold ESC E / ESC F,
# underline ESC - 1 / ESC - 0 (codes in hex), no head movement codes,
# strategy 0, the proposed font (Plain, 10 characters per inch); then
# "update" answered yes.
printf 'laser\r\rLaser Test\r\ry120\r\r\r1b,40\r1b,45\r1b,46\r1b,2d,31\r1b,2d,30\r\r' >"$top/pd.keys"
printf '\r\r\r\r\r\r\r\r\r\r\r\r\r\r' >>"$top/pd.keys"
(cd "$drive/pd" && DOS_DRIVES="C=$drive/pd" "$build/pdefine" <"$top/pd.keys" >"$top/pd.out") ||
  fail "pdefine did not write the definition"
[ "$(stat -c %s "$drive/pd/laser.pd")" = 462 ] || fail "no 462-byte laser.pd"

printf 'First line of the notes\r\nSecond line\r\n' >"$drive/work/proj/notes.txt"
printf 'deeper\r\n' >"$drive/work/proj/sub/deep.txt"
printf 'Open Sesame\n' >"$top/pw"
(cd "$drive" && DOS_DRIVES="C=$drive" "$prog/cofferlok" protect --keep --password-file "$top/pw" \
  work/proj vault/proj.clf >/dev/null) || fail "no container"

tmux_start
keys "cd '$drive' && $cups_env DOS_DRIVES='C=$drive' XDG_CONFIG_HOME='$top/config' DOS_LPT1='$lpt1' $prog/cofferlok; echo EXIT=\$?" Enter
wait_for "MANAGE FILES" 20

# Select Printer > Set Path For PD Files: C:\PD.
keys p Enter
wait_for "Select Printer"
keys Up Enter
wait_for "Set Path For PD Files"
keys Enter
wait_for "Select a Drive"
keys C Enter
wait_for "SET PD DIR"
keys Down
wait_for 'C:\PD '
keys Enter
wait_gone "SET PD DIR"
# Choose Printer: the definition's name in the list.
keys Down Enter
wait_for "Laser Test"
keys Enter
wait_gone "Laser Test"
[ -f "$prog/printer.inf" ] || [ -f "$prog/PRINTER.INF" ] || fail "no PRINTER.INF"
keys Escape
wait_gone "Choose Printer"

# Print File: C:\VAULT\PROJ.CLF, PROJ\NOTES.TXT, two copies.
keys Up Up Enter
wait_for "Select a Drive"
keys C Enter
wait_for "Locate and Select Cofferlok To Print From"
open_container 2 'C:\VAULT' PROJ.CLF "Open Sesame"
wait_for "Print File from a Cofferlok-File"
keys Enter
wait_for "NOTES.TXT"
keys Enter
wait_for "Number of Copies:"
wait_for "F10 Start Printing"
keys 2 F10
wait_for "Successful File Print" 30
wait_for "Press any key...."
keys Space
wait_for "Print File from a Cofferlok-File"
keys Escape
wait_for "Select a Drive"
keys Escape
wait_gone "Select a Drive"

# Print Directory: the whole tree, once.
keys Down Enter
wait_for "Select a Drive"
keys C Enter
wait_for "Locate and Select Cofferlok To Print"
open_container 2 'C:\VAULT' PROJ.CLF "Open Sesame"
wait_for "Print Cofferlok-File Directory"
keys Enter
wait_for "Number of Copies:"
keys F10
wait_for "Successful Tree Print" 30
keys Space
wait_for "Press F10 to start"
keys Escape
wait_for "Print Cofferlok-File Directory"
keys Escape
wait_for "Select a Drive"
keys Escape
wait_gone "Select a Drive"
keys Escape
keys Escape
quit_yes

# The jobs of the queue, in order, are what LPT1 received.
# The last one ends when the program closes the printer at its end.
if [ -n "$helper" ]; then
  for ((i = 0; i < 150; i++)); do
    for job in $(ls "$jobs" | sort -n); do cat "$jobs/$job"; done >"$out"
    grep -q "Directory Tree" "$out" && break
    sleep 0.1
  done
fi

# The file twice under its bold heading, then the tree with its line
# characters as code page 437 bytes.
python3 - "$out" <<'PY' || fail "the printed bytes differ"
import sys
data = open(sys.argv[1], "rb").read()
assert data.startswith(b"\x1b@"), data[:40]  # the definition's reset
heading = b"\x1bEContents of File: PROJ\\NOTES.TXT\x1bF"
assert data.count(heading) == 2, data[:300]
assert data.count(b"  First line of the notes\r\n") == 2, data[:300]
assert data.count(b"  Second line\r\n") == 2, data[:300]
tree = b"\x1bEDirectory Tree \x1bF\n\r\n\r    PROJ (ROOT)\n\r    \xc0\xc4\xc4SUB          \n"
assert data.count(tree) == 1, data[-600:]
assert data.index(heading) < data.index(tree)
PY
echo "e2e print walk: ok (LPT1 $lpt1)"
