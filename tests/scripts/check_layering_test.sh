#!/usr/bin/env bash
# Tests of the layering check (scripts/check-layering.sh): a copy of this repository's sources passes;
# the same copy with one upward include planted fails, naming the file and line, for an engine layer,
# for a game room, for the engine reaching the game, for two back ends and for an unlisted folder; the
# declared front-end and network cycle passes.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
check=$root/scripts/check-layering.sh
table=$root/scripts/layering.txt
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
passed=0

fresh_copy() {
  rm -rf "$scratch/tree"
  mkdir -p "$scratch/tree"
  cp -r "$root/platform" "$root/engine" "$root/game" "$scratch/tree/"
}

# expect <name> <exit code> [text the output must hold]
expect() {
  local name=$1 code=$2 text=${3:-} out status
  out=$("$check" "$scratch/tree" "$table" 2>&1)
  status=$?
  if [[ $status -ne $code ]] || [[ -n $text && $out != *"$text"* ]]; then
    echo "FAILED: $name (exit $status, wanted $code${text:+, output holding \"$text\"})"
    echo "$out" | head -n 5
    failures=$((failures + 1))
  else
    passed=$((passed + 1))
  fi
}

# plant <file> <lines...>: a new file in the copy
plant() {
  local file=$scratch/tree/$1
  shift
  mkdir -p "$(dirname "$file")"
  printf '%s\n' "$@" > "$file"
}

fresh_copy
expect "the repository as it is" 0

fresh_copy
plant engine/base/planted.h '#pragma once' '' '#include "engine/scene/shape.h"'
expect "engine base including the scene" 1 "engine/base/planted.h:3: engine/base may not include engine/scene/shape.h"

fresh_copy
plant game/settings/planted.cpp '#include "game/settings/game_settings.h"' '#include "game/race/race_params.h"'
expect "a game room including a higher room" 1 "game/settings/planted.cpp:2: game/settings may not include game/race/race_params.h"

fresh_copy
plant engine/scene/planted.cpp '#include "game/world/terrain.h"'
expect "the engine including the game" 1 "engine/scene/planted.cpp:1: engine/scene may not include game/world/terrain.h"

fresh_copy
plant engine/opengl/planted.cpp '#include "engine/soft/soft_video.h"'
expect "one back end including another" 1 "engine/opengl/planted.cpp:1: engine/opengl may not include engine/soft/soft_video.h"

fresh_copy
plant game/newroom/planted.cpp '#include "game/settings/game_settings.h"'
expect "a folder the table does not list" 1 "game/newroom/planted.cpp:1: folder game/newroom is not in the layering table"

fresh_copy
plant game/net/planted.cpp '#include "game/frontend/menu.h"'
plant game/frontend/planted.cpp '#include "game/net/session.h"' '#include "game/world/terrain.h"'
expect "the declared front-end and network cycle, and a lower room" 0

echo "$passed passed, $failures failed"
[[ $failures -eq 0 ]]
