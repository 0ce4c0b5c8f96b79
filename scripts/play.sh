#!/usr/bin/env bash
# Starts racing in the generated sample game root: in a window when a display exists, headless otherwise.
# Headless there is nobody to press Enter or close the window, so the run skips the splash ("/reload")
# and ends by itself after RACING_QUIT_AFTER_FRAMES main-loop passes (600 unless set).
set -euo pipefail
build=${1:-build/release}
shift || true
root="$build/gameroot"
args=("$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running headless for ${RACING_QUIT_AFTER_FRAMES:-600} frames."
  export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
  export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
  export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
  export RACING_QUIT_AFTER_FRAMES=${RACING_QUIT_AFTER_FRAMES:-600}
  [ ${#args[@]} -eq 0 ] && args=(/reload)
fi
cd "$root"
exec "../racing" "${args[@]}"
