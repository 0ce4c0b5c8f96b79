#!/usr/bin/env bash
# The layering check: every `#include "dir/file"` of platform/, engine/ and game/ must name a folder
# that the including file's folder may use (scripts/layering.txt). Prints each offending include as
# "file:line: ..." and exits 1 when there is any; exits 0 when all are allowed.
# Usage: check-layering.sh [source root] [table]   (defaults: this repository, its layering.txt)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=${1:-$(dirname "$here")}
table=${2:-$here/layering.txt}
cd "$root"
files=$(find platform engine game -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.def' \) 2>/dev/null | sort)
[ -n "$files" ] || { echo "no sources under $root"; exit 1; }
{
  sed -e 's/#.*//' "$table" | awk -F: 'NF >= 2 { print "TABLE\t" $1 "\t" $2 }'
  # Every file, so that a folder missing from the table is reported even without includes.
  echo "$files" | awk '{ print "FILE\t" $0 }'
  echo "$files" | xargs grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' \
    | sed -E 's/^([^:]+):([0-9]+):[^"]*"([^"]+)".*/INCLUDE\t\1\t\2\t\3/' || true
} | awk -F'\t' '
  function trim(s) { gsub(/^[ \t]+|[ \t]+$/, "", s); return s }
  function dir(path) { return sub(/\/[^\/]*$/, "", path) ? path : "." }
  # The closure of a folder'"'"'s direct uses, as " a b c ".
  function uses(folder,    seen, queue, head, tail, f, n, parts, i) {
    if (folder in closure) return closure[folder]
    seen = " "; head = 0; tail = 0; queue[tail++] = folder
    while (head < tail) {
      f = queue[head++]; n = split(direct[f], parts, " ")
      for (i = 1; i <= n; i++) if (index(seen, " " parts[i] " ") == 0) { seen = seen parts[i] " "; queue[tail++] = parts[i] }
    }
    return closure[folder] = seen
  }
  $1 == "TABLE" { f = trim($2); direct[f] = trim($3); known[f] = 1; next }
  $1 == "FILE" { d = dir($2); if (!(d in known) && !(d in reported)) { print $2 ":1: folder " d " is not in the layering table"; reported[d] = 1; bad = 1 }; next }
  $1 == "INCLUDE" {
    from = dir($2); to = dir($4)
    if (to == "." || to == from || !(from in known)) next
    if (index(uses(from), " " to " ") == 0) { print $2 ":" $3 ": " from " may not include " $4 " (" to " is not below it)"; bad = 1 }
  }
  END { exit bad }'
