#!/usr/bin/env bash
# Select Printer, Print File and Print Directory walked through the menus in
# a real terminal: a definition is chosen in C:\PD, a stored file (two
# copies) and the stored tree are printed on LPT1, a file: printer, and the
# bytes that arrived are checked.
set -eu
build=$1
here=$(cd "$(dirname "$0")" && pwd)
TMUX_NAME=cofferlok-print-$$
source "$here/tmux_lib.sh"
top=$(mktemp -d)
trap 'tmux_stop; rm -rf "$top"' EXIT
drive=$top/drive
prog=$top/prog
out=$top/lpt1.prn

fail() {
  echo "e2e print: $*" >&2
  screen >&2
  exit 1
}

# The program in a folder of its own: PRINTER.INF is written beside it.
mkdir -p "$drive/pd" "$drive/vault" "$drive/work/proj/sub" "$prog" "$top/config"
cp "$build/cofferlok" "$build/cfs_c.nvw" "$build/cofr_c.hlp" "$build/cofr_m.hlp" "$prog/"

# A definition: LPT1, 120 hics per inch, bold ESC E / ESC F, one 10 cpi
# font, graphics characters passed on.
python3 - "$drive/pd/laser.pd" <<'PY'
import struct, sys
def text(s):
    b = s.encode()[:14]
    return b + b"\0" * (15 - len(b))
def ctl(codes):
    return bytes([len(codes)]) + codes + b"\0" * (9 - len(codes))
img = text("Laser Test") + struct.pack("<d", 120.0) + text("LPT1") + bytes([8])
for codes in (b"\x1b@", b"\x1bE", b"\x1bF", b"\x1b-1", b"\x1b-0", b"", b""):
    img += ctl(codes)
img += struct.pack("<6h", 0, 0, 0, 0, 1, 1)  # strategy .. graphics, one font
img += text("Pica") + ctl(b"") + struct.pack("<d", 10.0)
img += (text("") + ctl(b"") + struct.pack("<d", 0.0)) * 9
img += b"\0" * (462 - len(img))
open(sys.argv[1], "wb").write(img)
PY

printf 'First line of the notes\r\nSecond line\r\n' >"$drive/work/proj/notes.txt"
printf 'deeper\r\n' >"$drive/work/proj/sub/deep.txt"
printf 'Open Sesame\n' >"$top/pw"
(cd "$drive" && DOS_DRIVES="C=$drive" "$prog/cofferlok" protect --keep --password-file "$top/pw" \
  work/proj vault/proj.clf >/dev/null) || fail "no container"

tmux_start
keys "cd '$drive' && DOS_DRIVES='C=$drive' XDG_CONFIG_HOME='$top/config' DOS_LPT1='file:$out' $prog/cofferlok; echo EXIT=\$?" Enter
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
keys Down Down
wait_for 'C:\VAULT '
keys Enter
wait_for "PROJ.CLF"
keys Enter
wait_for "Enter Password to Read CLF"
keys "Open Sesame" Enter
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
keys Down Down
wait_for 'C:\VAULT '
keys Enter
wait_for "PROJ.CLF"
keys Enter
wait_for "Enter Password to Read CLF"
keys "Open Sesame" Enter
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
wait_for "Yes"
keys Enter
wait_for "EXIT=0"

# What LPT1 received: the file twice under its bold heading, then the tree
# with its line characters as code page 437 bytes.
python3 - "$out" <<'PY' || fail "the printed bytes differ"
import sys
data = open(sys.argv[1], "rb").read()
heading = b"\x1bEContents of File: PROJ\\NOTES.TXT\x1bF"
assert data.count(heading) == 2, data[:300]
assert data.count(b"  First line of the notes\r\n") == 2, data[:300]
assert data.count(b"  Second line\r\n") == 2, data[:300]
tree = b"\x1bEDirectory Tree \x1bF\n\r\n\r    PROJ (ROOT)\n\r    \xc0\xc4\xc4SUB          \n"
assert data.count(tree) == 1, data[-600:]
assert data.index(heading) < data.index(tree)
PY
echo "e2e print walk: ok"
