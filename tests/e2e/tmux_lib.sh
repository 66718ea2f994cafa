# Helpers for driving a program in tmux at 80x25 on a private server.
# Source it; set TMUX_NAME first.

# The server's socket lives in a folder of the walk's own (tmux takes
# TMUX_TMPDIR, not TMPDIR), removed with the server.
TMUX_TMPDIR=$(mktemp -d)
export TMUX_TMPDIR

tmux_cmd() { tmux -L "$TMUX_NAME" "$@"; }

tmux_start() {  # starts a plain shell at 80x25
  mkdir -p "$TMUX_TMPDIR"
  tmux_cmd -f /dev/null new-session -d -s main -x 80 -y 25 "env -i PATH=$PATH HOME=$HOME TERM=xterm-256color bash --norc --noprofile"
  tmux_cmd set-option -g status off >/dev/null
  tmux_cmd resize-window -t main -x 80 -y 25 2>/dev/null || true
}

tmux_stop() {
  tmux_cmd kill-server 2>/dev/null || true
  rm -rf "$TMUX_TMPDIR"
}

screen() { tmux_cmd capture-pane -p -t main; }

# wait_for TEXT [SECONDS]: waits until the pane shows TEXT.
wait_for() {
  local text=$1 limit=${2:-15} i
  for ((i = 0; i < limit * 10; i++)); do
    if screen | grep -qF -- "$text"; then return 0; fi
    sleep 0.1
  done
  echo "timed out waiting for: $text" >&2
  screen >&2
  return 1
}

# wait_gone TEXT [SECONDS]: waits until the pane no longer shows TEXT.
wait_gone() {
  local text=$1 limit=${2:-15} i
  for ((i = 0; i < limit * 10; i++)); do
    if ! screen | grep -qF -- "$text"; then return 0; fi
    sleep 0.1
  done
  echo "still on screen: $text" >&2
  screen >&2
  return 1
}

keys() { tmux_cmd send-keys -t main "$@"; sleep 0.3; }

# open_container DOWNS DIR NAME PASSWORD: in a container chooser's tree,
# DOWNS rows down to DIR, into its list, NAME chosen, then its password.
open_container() {
  local downs=$1 dir=$2 name=$3 password=$4 moves=() i
  for ((i = 0; i < downs; i++)); do moves+=(Down); done
  keys "${moves[@]}"
  wait_for "$dir "
  keys Enter
  wait_for "$name"
  keys Enter
  wait_for "Enter Password to Read CLF"
  keys "$password" Enter
}

# quit_yes: Yes to the quit question; the shell then shows EXIT=0 (the walk
# starts the program as `program; echo EXIT=$?`).
quit_yes() {
  wait_for "Yes"
  keys Enter
  wait_for "EXIT=0"
}
