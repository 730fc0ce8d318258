#!/usr/bin/env bash
# The layer check on small trees of its own: one table of four layers, a folder inside another
# and a file row, and for each case one source file whose second line is the include under
# test. The check must answer with the case's status and, on a refusal, exactly the case's
# line, naming the file and its line.
#
#   check_layers_test.sh CHECK_LAYERS
set -euo pipefail

check=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

write_table() {
  cat >"$work/layers.md" <<'EOF'
# Layers

| Folder | Production | Tests besides |
|---|---|---|
| `base/` | | |
| `mid/inner/` | `base/` | |
| `mid/` | `base/` | `top/` |
| `top/` | `base/` `mid/` `mid/inner/` | |
| `main.cpp` | `top/` | |
EOF
}

failures=0
# Runs the check on the tree in $work/src and compares its status and standard error.
expect() {
  local name=$1 status=$2 message=$3
  local got_status=0
  "$check" "$work/src" "$work/layers.md" >"$work/out" 2>"$work/err" || got_status=$?
  local got_message
  got_message=$(sed "s|$work/||g" "$work/err")
  if [ "$got_status" != "$status" ] || [ "$got_message" != "$message" ]; then
    echo "FAIL $name: status $got_status (expected $status)"
    echo "  stderr:   ${got_message:-<empty>}"
    echo "  expected: ${message:-<empty>}"
    failures=$((failures + 1))
  fi
}

# Each case: the file (under src/) | its second line | the status | the line on standard error.
cases=(
  'top/a.cpp|#include "mid/b.h"|0|'
  'base/a.cpp|#include "top/b.h"|1|src/base/a.cpp:2: base/ may not include top/'
  'mid/inner/a.cpp|#include "mid/inner/b.h"|0|'
  'mid/a_test.cpp|#include "top/b.h"|0|'
  'mid/a.cpp|#include "top/b.h"|1|src/mid/a.cpp:2: mid/ may not include top/'
  'mid/a_test.h|#include "top/b.h"|1|src/mid/a_test.h:2: mid/ may not include top/'
  'base/a_test.cpp|#include "top/b.h"|1|src/base/a_test.cpp:2: base/ may not include top/'
  'mid/inner/a.cpp|#include "mid/b.h"|1|src/mid/inner/a.cpp:2: mid/inner/ may not include mid/'
  'mid/inner/a_test.cpp|#include "top/b.h"|1|src/mid/inner/a_test.cpp:2: mid/inner/ may not include top/'
  'mid/a.cpp|#include "mid/inner/b.h"|1|src/mid/a.cpp:2: mid/ may not include mid/inner/'
  'top/a.cpp|#include "other/b.h"|1|src/top/a.cpp:2: top/ may not include other/'
  'main.cpp|#include "top/b.h"|0|'
  'main.cpp|#include "base/b.h"|1|src/main.cpp:2: main.cpp may not include base/'
  'base/a.h|  #  include "top/b.h"  // spaced out|1|src/base/a.h:2: base/ may not include top/'
  'base/a.cpp|#include <top/b.h>|0|'
  'base/a.cpp|#include "b.h"|0|'
  'base/a.cpp|// #include "top/b.h" stays a comment|0|'
  'other/a.cpp|#include "base/b.h"|2|src/other/a.cpp: other/ has no row in layers.md'
)

for row in "${cases[@]}"; do
  IFS='|' read -r file line status message <<<"$row"
  rm -rf "$work/src"
  mkdir -p "$work/src/$(dirname "$file")"
  printf '// %s\n%s\n' "$file" "$line" >"$work/src/$file"
  write_table
  expect "$file: $line" "$status" "$message"
done

# Every refusal of a tree is reported, each on its line, not only the first.
rm -rf "$work/src"
mkdir -p "$work/src/base" "$work/src/mid"
printf '#include "base/a.h"\n#include "mid/b.h"\n#include "top/c.h"\n' >"$work/src/base/a.cpp"
printf '#include "top/c.h"\n' >"$work/src/mid/b.cpp"
expect "every refusal" 1 'src/base/a.cpp:2: base/ may not include mid/
src/base/a.cpp:3: base/ may not include top/
src/mid/b.cpp:1: mid/ may not include top/'

# Tables that no longer describe layers: the tree is not checked against them at all. A table
# need not list its rows bottom first.
rm -rf "$work/src"
mkdir -p "$work/src/base"
printf '#include "base/b.h"\n' >"$work/src/base/a.cpp"
# Each case: its name @ the status @ the table @ the line on standard error.
table_cases=(
  'circle@2@| `base/` | `top/` | |\n| `top/` | `base/` | |@layers.md: the production arrows close a circle among base/ top/'
  'top row first@0@| `top/` | `base/` | |\n| `base/` | | |@'
  'unknown folder@2@| `base/` | `gone/` | |@layers.md:1: `gone/` has no row of its own'
  'no folder@2@| `base/` | | |\n| `Base` | | |@layers.md:2: `Base` is neither a folder (ending in /) nor a file'
  'two rows@2@| `base/` | | |\n| `base/` | | |@layers.md:2: `base/` has a row already, on line 1'
  'no rows@2@Nothing here.@layers.md: no row of the form | `folder/` | `folder/` ... | ... |'
)
for row in "${table_cases[@]}"; do
  IFS='@' read -r name status table message <<<"$row"
  printf '%b\n' "$table" >"$work/layers.md"
  expect "table: $name" "$status" "$message"
done

# A tree the table allows says how much it read.
write_table
rm -rf "$work/src"
mkdir -p "$work/src/top" "$work/src/base"
printf '#include "base/a.h"\n#include "mid/inner/b.h"\n#include <vector>\n' >"$work/src/top/a.cpp"
printf '#include "base/a.h"\n' >"$work/src/base/a.h"
expect "allowed tree" 0 ''
if [ "$(sed "s|$work/||g" "$work/out")" != "layers: 3 includes between folders in 2 files, as layers.md allows" ]; then
  echo "FAIL allowed tree: $(cat "$work/out")"
  failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "every case of the layer check holds"
