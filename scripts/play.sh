#!/usr/bin/env bash
# Starts racing in the generated sample game root: in a window when a display exists, headless otherwise.
set -euo pipefail
build=${1:-build/release}
root="$build/gameroot"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running headless."
  export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
  export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
  export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
fi
cd "$root"
exec "../racing" "$@"
