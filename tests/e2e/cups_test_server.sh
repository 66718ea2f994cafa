#!/usr/bin/env bash
# The private CUPS server for scripts: a raw job arrives byte for byte, and
# its cupsd is gone once the helper stops or is killed.
set -eu
helper=$1
work=$(mktemp -d)
hp=
cleanup() {
  [ -n "$hp" ] && kill "$hp" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# start_helper: runs the helper with its standard input on fd 3.
start_helper() {
  rm -f "$work/in" "$work/info"
  mkfifo "$work/in"
  "$helper" <"$work/in" >"$work/info" &
  hp=$!
  exec 3>"$work/in"
  for ((i = 0; i < 100; i++)); do
    [ "$(grep -c = "$work/info" 2>/dev/null || true)" = 4 ] && break
    sleep 0.1
  done
  value() { sed -n "s/^$1=//p" "$work/info"; }
  server=$(value CUPS_SERVER)
  queue=$(value CUPS_QUEUE)
  jobs=$(value CUPS_JOBS)
  output=$(value CUPS_OUTPUT)
  cupsd=$(pgrep -P "$hp" -x cupsd)
  [ -n "$server" ] && [ -n "$cupsd" ] || { echo "no server: $(cat "$work/info")" >&2; exit 1; }
}

gone() {  # gone PID: true once the process has ended
  for ((i = 0; i < 100; i++)); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  echo "process $1 is still running" >&2
  return 1
}

start_helper
printf 'raw \033E\000\377\r\n\f' >"$work/job"
CUPS_SERVER=$server CUPS_SERVERROOT=$work HOME=$work lp -d "$queue" -o raw "$work/job" >/dev/null
for ((i = 0; i < 100; i++)); do
  [ -e "$jobs/1" ] && break
  sleep 0.1
done
cmp "$work/job" "$jobs/1"
cmp "$work/job" "$output"
exec 3>&-  # standard input ends: the helper stops the server
wait "$hp"
hp=
gone "$cupsd"

start_helper
kill -KILL "$hp"
wait "$hp" 2>/dev/null || true
hp=
exec 3>&-
gone "$cupsd"
rm -rf "${jobs%/jobs}"  # a killed helper leaves its folder
echo ok
