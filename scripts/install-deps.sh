#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need, when any is missing.
set -euo pipefail
packages=(
  libsdl2-dev libopenal-dev libmpg123-dev libglu1-mesa-dev libgl-dev libegl-dev
  libgl1-mesa-dri libegl-mesa0 libjpeg62-turbo-dev libsodium-dev pkg-config xvfb xauth
  make cmake g++ ninja-build libgtest-dev libgmock-dev libbenchmark-dev libpng-dev lame locales imagemagick iproute2
  libavformat-dev libavcodec-dev libswscale-dev ffmpeg
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
