#!/usr/bin/env bash
# Installs a one-disk distribution from a folder mapped as A: into C:\KORVA at
# 80x25, accepting both questions, then checks the unpacked files (ordinary
# modes), the edited AUTOEXEC.BAT and the PATH the next program of the suite
# sees; then that Ctrl-C after the Yes to the restart runs no restart
# command, and that a target that is no DOS path is named so.
set -eu
installer=$1
probe=$2
here=$(cd "$(dirname "$0")" && pwd)
TMUX_NAME=installer-e2e-$$
source "$here/tmux_lib.sh"
work=$(mktemp -d)
trap 'tmux_stop; rm -rf "$work"' EXIT
fail() { echo "installer walk: $*" >&2; screen >&2 || true; exit 1; }

# The distribution disk: the archive, LHARC.EXE (never run) and the installer.
mkdir -p "$work/a" "$work/c" "$work/pack"
printf 'MZ korva\r\n' > "$work/pack/ORRO.EXE"
printf 'Read me first\r\n' > "$work/pack/README.TXT"
(cd "$work/pack" && jlha a "$work/a/KORVA.LZH" ORRO.EXE README.TXT >/dev/null)
printf 'MZ placeholder\r\n' > "$work/a/LHARC.EXE"
cp "$installer" "$work/a/installer"
printf 'ECHO OFF\r\nPATH C:\\DOS\r\n  Set Quillan=C:\\OLD\r\n' > "$work/c/AUTOEXEC.BAT"
drives="A=$work/a;C=$work/c"

tmux_start
keys "DOS_DRIVES='$drives' $work/a/installer; echo EXIT=\$?" Enter
wait_for "The KORVA (TM) Installation Program"
screen | grep -qF "Installing from what drive?  A:" || fail "source drive not A:"
screen | grep -qF "Installing to what path?     C:\\KORVA" || fail "target not C:\\KORVA"
keys Enter
wait_for "Enter the path to which to install your new program"
keys Enter
wait_for "Is it OK to edit your AUTOEXEC.BAT file?  Y" 30
keys Enter
wait_for "Is it OK to restart your computer?  Y"
keys Enter
wait_for "Please remove your installation disk from drive A"
wait_for "Press any key to continue"
keys Space
wait_for "Installation is complete"
wait_for "EXIT=0" 10
screen | grep -qF "started from now on" || fail "no note about the new settings"

# Every member unpacked, in lower case as the DOS layer creates names.
[ -f "$work/c/korva/orro.exe" ] || [ -f "$work/c/KORVA/ORRO.EXE" ] || fail "ORRO.EXE not unpacked"
cmp -s "$work/pack/README.TXT" "$work/c/korva/readme.txt" ||
  cmp -s "$work/pack/README.TXT" "$work/c/KORVA/README.TXT" || fail "README.TXT differs"
# Modes as any new file gets them, nothing from the archive.
ordinary=$(printf '%o' $((8#666 & ~8#$(umask))))
for f in "$work"/c/korva/*; do
  [ "$(stat -c %a "$f")" = "$ordinary" ] || fail "$f has mode $(stat -c %a "$f"), not $ordinary"
done
printf 'ECHO OFF\r\nPATH C:\\DOS;C:\\KORVA\r\nset quillan=c:\\korva\r\n' > "$work/want"
cmp "$work/want" "$work/c/AUTOEXEC.BAT" || fail "AUTOEXEC.BAT not as expected: $(od -c "$work/c/AUTOEXEC.BAT")"

# The next program started sees the new PATH.
keys "clear; DOS_DRIVES='$drives' $probe" Enter
wait_for "DOS QUILLAN="
screen | grep -qF 'DOS PATH=C:\DOS;C:\KORVA' || fail "the new PATH is not seen"
screen | grep -qF 'DOS QUILLAN=c:\korva' || fail "QUILLAN is not seen"

# Installed again with a restart command: that command runs instead of the note.
keys "clear; DOS_RESTART_COMMAND='touch $work/restarted' DOS_DRIVES='$drives' $work/a/installer; echo EXIT=\$?" Enter
wait_for "The KORVA (TM) Installation Program"
keys Enter
keys Enter
wait_for "Is it OK to edit your AUTOEXEC.BAT file?  Y" 30
keys Enter
wait_for "Is it OK to restart your computer?  Y"
keys Enter
wait_for "Please remove your installation disk from drive A"
keys Space
wait_for "EXIT=0" 10
[ -f "$work/restarted" ] || fail "DOS_RESTART_COMMAND did not run"
screen | grep -qF "started from now on" && fail "the note came with a restart command"
cmp "$work/want" "$work/c/AUTOEXEC.BAT" || fail "AUTOEXEC.BAT changed by the second install"

# Ctrl-C after the Yes to the restart: the restart command is not run.
rm -f "$work/restarted"
keys "clear; DOS_RESTART_COMMAND='touch $work/restarted' DOS_DRIVES='$drives' $work/a/installer; echo EXIT=\$?" Enter
wait_for "The KORVA (TM) Installation Program"
keys Enter
keys Enter
wait_for "Is it OK to edit your AUTOEXEC.BAT file?  Y" 30
keys Enter
wait_for "Is it OK to restart your computer?  Y"
keys Enter
wait_for "Please remove your installation disk from drive A"
keys C-c
wait_for "EXIT=0" 10
[ -f "$work/restarted" ] && fail "DOS_RESTART_COMMAND ran after Ctrl-C"

# A target with a blank is no DOS path; nothing is made on C:.
keys "clear; DOS_DRIVES='$drives' $work/a/installer; echo EXIT=\$?" Enter
wait_for "The KORVA (TM) Installation Program"
keys Enter
wait_for "Enter the path to which to install your new program"
keys End BSpace BSpace BSpace BSpace BSpace
tmux_cmd send-keys -t main -l 'NEW DIR'
keys Enter
wait_for "The target path is not a valid DOS path; please correct it"
keys Space
wait_for "EXIT=1" 10
[ "$(ls "$work/c")" = "$(printf 'AUTOEXEC.BAT\nkorva')" ] || fail "C: holds $(ls "$work/c")"
echo "e2e installer walk: ok"
