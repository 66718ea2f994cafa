#!/usr/bin/env bash
# Protect Directory, View Directory and Unprotect walked through the menus in
# a real terminal on a temporary drive; then the restored tree is compared
# with the original: names (host names too), contents, dates, attributes.
set -eu
program=$1
here=$(cd "$(dirname "$0")" && pwd)
TMUX_NAME=cofferlok-protect-$$
source "$here/tmux_lib.sh"
drive=$(mktemp -d)
trap 'tmux_stop; chmod -R u+w "$drive" 2>/dev/null; rm -rf "$drive"' EXIT

fail() {
  echo "e2e protect: $*" >&2
  screen >&2
  exit 1
}

# The tree to protect. The read-only file sits alone in the last directory
# the deletion reaches: a read-only file is never deleted, so the deletion
# stops there with everything else gone.
src=$drive/work/proj
mkdir -p "$src/sub/deeper" "$src/empty" "$drive/vault" "$drive/restore"
printf 'Quarterly figures\r\n' >"$src/Quarterly Report 2026.ods"
printf 'notes\n' >"$src/notes.txt"
head -c 300000 /dev/urandom >"$src/sub/data.bin"
: >"$src/sub/zero.txt"
printf 'hidden' >"$src/sub/hidden.txt"
printf 'read only' >"$src/sub/deeper/readonly.txt"
python3 -c 'import os, sys; os.setxattr(sys.argv[1], "user.DOSATTRIB", b"0x22")' \
  "$src/sub/hidden.txt"
touch -d '2021-03-04 05:06:08' "$src/Quarterly Report 2026.ods"
touch -d '1999-12-31 23:59:58' "$src/notes.txt"
touch -d '2010-07-01 12:00:00' "$src/sub/data.bin"
touch -d '1980-01-01 00:00:00' "$src/sub/zero.txt"
touch -d '2024-02-29 10:20:30' "$src/sub/hidden.txt"
touch -d '2005-05-05 05:05:04' "$src/sub/deeper/readonly.txt"
chmod a-w "$src/sub/deeper/readonly.txt"

# One line per entry: path, then for files size, checksum, time, and the DOS
# attributes (R read-only, H hidden, S system, A archive).
listing() {
  (cd "$1" && find . -mindepth 1 | LC_ALL=C sort | while IFS= read -r p; do
    if [ -d "$p" ]; then
      echo "$p/"
    else
      python3 - "$p" <<'EOF'
import hashlib, os, stat, sys
p = sys.argv[1]
st = os.lstat(p)
try:
    bits = int(os.getxattr(p, "user.DOSATTRIB").split(b"\0")[0], 16)
except OSError:
    bits = 0x20
flags = "R" if not st.st_mode & stat.S_IWUSR else "-"
flags += "H" if bits & 2 or os.path.basename(p).startswith(".") else "-"
flags += "S" if bits & 4 else "-"
flags += "A" if bits & 0x20 else "-"
digest = hashlib.sha256(open(p, "rb").read()).hexdigest()
print(p, st.st_size, digest, int(st.st_mtime), flags)
EOF
    fi
  done)
}
want=$(listing "$drive/work")

tmux_start
keys "cd '$drive' && DOS_DRIVES='C=$drive' $program; echo EXIT=\$?" Enter
wait_for "MANAGE FILES" 20

# Protect Directory: the place, the name, the password, the source.
keys m Enter
wait_for "Set Defaults"
keys Down Enter
wait_for "Protect Directory"
keys Down Enter
wait_for "Select a Drive"
keys Enter
wait_for "Protect Dir    Locate and Select Directory to Protect to"
keys Down Down
wait_for 'C:\VAULT '
keys Enter
wait_for "Enter Name of Cofferlok File to Create"
keys "proj" Enter
wait_for "Enter Password to Protect Directory"
keys "Open Sesame" Enter
wait_for "Select a Drive"
keys Enter
wait_for "Protect Dir    Locate and Select Directory to Protect from"
keys Down Down Down Right
wait_for 'C:\WORK\PROJ '
keys Enter
wait_for 'Protect Directory (C:\WORK\PROJ\*.*)'
wait_for "Hit Any Key to Continue." 60
screen | grep -qF 'Done Protecting C:\VAULT\proj.CLF.' || fail "protect did not finish"
keys Space
wait_gone "Hit Any Key"
[ -f "$drive/vault/proj.clf" ] || fail "no container"
left=$(cd "$src" && find . -type f)
[ "$left" = "./sub/deeper/readonly.txt" ] || fail "originals left: $left"

# View Directory on the new container shows its tree.
keys Right
wait_for "View Directory"
keys Down Enter
wait_for "Select a Drive"
keys Enter
wait_for "Locate and Select Cofferlok To View"
open_container 2 'C:\VAULT' PROJ.CLF "Open Sesame"
wait_for "View Cofferlok-File Directory"
for d in PROJ SUB EMPTY DEEPER; do wait_for "$d"; done
keys Escape
keys Escape
wait_gone "Select a Drive"

# The leftover of the stopped deletion goes, so nothing of the original
# remains beside the restored tree.
chmod -R u+w "$drive/work"
rm -rf "$src"

# Unprotect into C:\RESTORE.
keys Left
wait_for "Unprotect"
keys u Enter
wait_for "Select a Drive"
keys Enter
wait_for "Unprotect      Locate and Select Cofferlok To Unprotect"
keys Down Down
wait_for 'C:\VAULT '
keys Enter
wait_for "PROJ.CLF"
keys Enter
wait_for "Select a Drive"
keys Enter
wait_for "Unprotect      Locate and Select Directory to Unprotect to"
keys Down
wait_for 'C:\RESTORE '
keys Enter
wait_for "Enter Password to Read CLF"
keys "Open Sesame" Enter
wait_for 'UnProtect Cofferlok (C:\VAULT\PROJ.CLF)'
wait_for "Hit Any Key to Continue." 60
screen | grep -qF 'Done UnProtecting C:\VAULT\PROJ.CLF.' || fail "unprotect did not finish"
keys Space
wait_gone "Hit Any Key"
keys Escape
keys Escape
quit_yes

[ ! -e "$drive/vault/proj.clf" ] || fail "the container is still there"
got=$(listing "$drive/restore")
if [ "$got" != "$want" ]; then
  diff <(echo "$want") <(echo "$got") >&2 || true
  fail "the restored tree differs"
fi
echo "e2e protect walk: ok"
