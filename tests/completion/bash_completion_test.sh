#!/usr/bin/env bash
# The bash completion as a sysop meets it: an interactive bash in a tmux pane, in a BBS
# directory, is sent each command line and a Tab. bash itself splits the line into words
# (COMP_WORDS, with '=' a word break as by default) and calls the completion, whose reply is
# recorded and compared with the case's expected words.
#
#   bash_completion_test.sh COMPLETION_SCRIPT
set -euo pipefail

completion=$(realpath "$1")
work=$(mktemp -d)
socket=$work/tmux.socket
cleanup() {
  tmux -S "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A BBS directory: three hub lists (one named in lower and mixed case, one with a blank), the
# conference file with three of its backups in mixed letter case, and the program's own files
# that are never a hub list.
bbs=$work/bbs
mkdir "$bbs"
touch "$bbs"/{RIVULET,lantern,Oakshade,'OLD HUB'} \
  "$bbs"/{SFMCONF.DAT,SFMCONF.TLV,sfmconf.t01,SFMCONF.T02,SFMCONF.BAK} \
  "$bbs"/{TOLVANE.ADD,tolvane.add.old,RIVULET.cnf,rivulet.CNF.bak,Lantern.cnf} \
  "$bbs"/{.quillset.lock,.quillset-tmp-4242-SFMCONF.TLV,.hidden}
mkdir "$bbs/Rivers" "$bbs/SFMCONF.T03"
# Hub lists whose tags --accept offers: one in the BBS, one in a directory given with -C. An
# empty tag and one holding a comma are taken only by "all".
printf 'RIVULET\r\nRiverbank\r\n1,General Chat,101,GENERAL\r\n  0 , "Sysops, Only" , 102 , SYSOPS\r\n1\r\nCoders\r\n103\r\nCODING\r\n1,Blank,104,\r\n1,Comma,105,"A,B"\r\n' >"$bbs/RIVULET"
printf 'DELTA\r\nDelta hub\r\n1,Delta Chat,1,DELTA\r\n' >"$bbs/Rivers/DELTA"

# Each case: the words after "quillset" up to the cursor | the reply, comma-separated.
all_options="-h,--help,--version,--check,--list,--backups,--restore,--new-only,--summary,--format,-C,--directory,--hub"
cases=(
  "--format=|text,tsv"
  "--format=t|text,tsv"
  "--format=ts|tsv"
  "--format |text,tsv"
  "--format x|"
  "--check riv|RIVULET"
  "--check RIV|RIVULET"
  "--check LAN|lantern"
  "--check oak|Oakshade"
  "--check |OLD HUB,Oakshade,RIVULET,lantern,tolvane.add.old"
  "--check=riv|RIVULET"
  "--check=|OLD HUB,Oakshade,RIVULET,lantern,tolvane.add.old"
  "--check sfm|"
  "--check tolvane|tolvane.add.old"
  "--check .|.hidden"
  "--check .q|"
  "--check -- |OLD HUB,Oakshade,RIVULET,lantern,tolvane.add.old"
  "--list --check r|RIVULET"
  "--restore |SFMCONF.T02,SFMCONF.TLV,sfmconf.t01"
  "--restore sfmconf.t|SFMCONF.T02,SFMCONF.TLV,sfmconf.t01"
  "--restore=SFMCONF.T0|SFMCONF.T02,sfmconf.t01"
  "--restore riv|"
  "|$all_options"
  "-|$all_options"
  "--|--backups,--check,--directory,--format,--help,--hub,--list,--new-only,--restore,--summary,--version"
  "--s|--summary"
  "--format=tsv --|--backups,--check,--directory,--list,--new-only"
  "--format tsv |--backups,--check,--directory,--list,--new-only,-C"
  "--format=tsv --new-only |--check,--directory,-C"
  "--check RIVULET --f|--format"
  "--check RIVULET |--directory,--format,--new-only,-C"
  "--check=RIVULET -|--directory,--format,--new-only,-C"
  "--new-only --check RIVULET |--directory,--format,-C"
  "--check RIVULET --format tsv --new-only |--directory,-C"
  "--list |--directory,--format,-C"
  "--backups --|--directory,--format"
  "--list --format=tsv |--directory,-C"
  "--new-only |--check,--directory,--format,--hub,--summary,-C"
  "--summary |--directory,--new-only,-C"
  "--new-only --summary --|--directory"
  "--restore SFMCONF.TLV |"
  "--restore -|"
  "--restore=SFMCONF.T02 --|"
  "--help |"
  "-h --|"
  "--version --|"
  "--hub riv|RIVULET"
  "--hub=|OLD HUB,Oakshade,RIVULET,lantern,tolvane.add.old"
  "--hub R |--accept,--cnf-hub,--configure,--directory,--level,--new-only,-C"
  "--hub R --accept all --|--cnf-hub,--configure,--directory,--level,--new-only"
  "--accept |all,none"
  "--hub RIVULET --accept |all,none,CODING,GENERAL,SYSOPS"
  "--hub RIVULET --accept=s|SYSOPS"
  "--hub RIVULET --accept gen|GENERAL"
  "--hub R --level |"
  "--hub R --configure k|keep"
  "--hub R --cnf-hub la|lantern"
  "-C |Rivers,SFMCONF.T03"
  "-C Rivers --hub |DELTA"
  "--directory=Rivers --hub DELTA --accept |all,none,DELTA"
  "-C Rivers --hub DELTA --accept d|DELTA"
  "-C Rivers --|--backups,--check,--format,--help,--hub,--list,--new-only,--restore,--summary,--version"
  "--check RIVULET --hub|"
  "--summary --h|"
)

cat >"$work/bashrc" <<EOF
PS1='$ '
source '$completion'
# The completion as installed, its reply written out once it returns.
_quillset_recorded() {
  _quillset "\$@"
  printf '%s\n' "\${COMPREPLY[@]}" >'$work/reply.part'
  mv '$work/reply.part' '$work/reply'
}
eval "\$(complete -p quillset | sed 's/-F _quillset /-F _quillset_recorded /')"
cd '$bbs'
touch '$work/ready'
EOF

# Waits up to 20 s for the file $1, checking every 20 ms.
await() {
  local tries=1000
  until [[ -e $1 ]]; do
    ((--tries > 0)) || { echo "no $1 within 20 s; the pane shows:" >&2
                         tmux -S "$socket" capture-pane -p >&2; exit 1; }
    sleep 0.02
  done
}

tmux -S "$socket" -f /dev/null new-session -d -x 200 -y 50 \
  "env -i HOME='$work' TERM=xterm PATH='$PATH' bash --noprofile --rcfile '$work/bashrc' -i"
await "$work/ready"

failures=0
for case in "${cases[@]}"; do
  line=${case%%|*}
  expected=${case#*|}
  expected=$(tr ',' '\n' <<<"$expected" | sed '/^$/d' | LC_ALL=C sort | paste -sd ,)
  rm -f "$work/reply"
  tmux -S "$socket" send-keys -l "quillset $line"
  tmux -S "$socket" send-keys Tab
  await "$work/reply"
  tmux -S "$socket" send-keys C-e C-u
  actual=$(sed '/^$/d' "$work/reply" | LC_ALL=C sort | paste -sd ,)
  if [[ $actual == "$expected" ]]; then
    echo "ok      quillset ${line}<Tab>: ${actual:-(nothing)}"
  else
    echo "FAILED  quillset ${line}<Tab>: ${actual:-(nothing)}, expected ${expected:-(nothing)}"
    failures=$((failures + 1))
  fi
done

echo "${#cases[@]} cases, $failures failed"
((failures == 0))
