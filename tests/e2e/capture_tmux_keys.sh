#!/bin/sh
# Writes fixtures/tmux_keys.txt: the bytes tmux sends to a pane for each key name, captured
# from a raw-mode pane on a private tmux server, in the modes the program sets at start
# (application cursor keys and keypad). Run again when a key is added.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
sock=quillset-keys-$$
work=$(mktemp -d)
fixture="$here/fixtures/tmux_keys.txt"
keys="Home End IC DC PPage NPage Up Down Left Right C-Left C-Right C-End C-Home
      F1 F2 F5 F10 F11 F12 S-F1 C-F1 BTab BSpace Escape Enter Tab C-c"

tmux -L "$sock" -f /dev/null new-session -d -x 80 -y 25 -s capture 'sleep 600'
trap 'tmux -L "$sock" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
tmux -L "$sock" set-option -g remain-on-exit on

{
  echo "# tmux $(tmux -V | cut -d' ' -f2): key name, then the bytes sent to the pane (hex)"
  for key in $keys; do
    tmux -L "$sock" respawn-pane -k -t capture \
      "stty raw -echo; printf '\\033[?1h\\033='; touch $work/ready; dd bs=64 count=1 2>/dev/null | od -An -tx1 > $work/out; touch $work/done"
    # Ready once the pane is waiting and tmux has taken in the modes it printed.
    i=0
    while { [ ! -e "$work/ready" ] ||
            [ "$(tmux -L "$sock" display -p -t capture '#{keypad_cursor_flag}#{keypad_flag}')" != 11 ]; } &&
          [ $i -lt 200 ]; do
      sleep 0.05; i=$((i + 1))
    done
    tmux -L "$sock" send-keys -t capture "$key"
    i=0; while [ ! -e "$work/done" ] && [ $i -lt 100 ]; do sleep 0.05; i=$((i + 1)); done
    echo "$key $(tr -s ' \n' '  ' < "$work/out" | sed 's/^ //; s/ $//')"
    rm -f "$work/out" "$work/done" "$work/ready"
  done
} > "$fixture.new"
mv "$fixture.new" "$fixture"
