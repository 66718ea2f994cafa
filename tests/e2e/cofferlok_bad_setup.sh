#!/usr/bin/env bash
# A bad drive table or a missing terminal ends the program with a message on
# standard error and exit code 1, before it touches the screen.
set -u
program=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
check() {  # check NAME EXPECTED-TEXT env...
  local name=$1 text=$2
  shift 2
  env "$@" "$program" </dev/null >"$tmp/out" 2>"$tmp/err"
  local code=$?
  if [ "$code" -ne 1 ] || ! grep -qF -- "$text" "$tmp/err" || [ -s "$tmp/out" ]; then
    echo "FAIL $name: exit $code, stderr: $(cat "$tmp/err"), stdout bytes: $(wc -c <"$tmp/out")"
    fail=1
  fi
}
check unknown-letter "DOS_DRIVES" DOS_DRIVES='1=/tmp'
check missing-folder "DOS_DRIVES" DOS_DRIVES="C=$tmp/none"
check same-folder "DOS_DRIVES" DOS_DRIVES="C=$tmp;D=$tmp"
check no-terminal "needs a terminal" DOS_DRIVES="C=$tmp"
exit $fail
