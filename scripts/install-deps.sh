#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need, when any is missing.
set -euo pipefail
packages=(
  libsdl2-dev libopenal-dev libmpg123-dev libglu1-mesa-dev libgl-dev libegl-dev
  libgl1-mesa-dri libegl-mesa0 libjpeg62-turbo-dev libsodium-dev pkg-config xvfb xauth
  make cmake g++ clang-14 lld-14 libclang-rt-14-dev ninja-build libgtest-dev libgmock-dev libbenchmark-dev libpng-dev lame locales imagemagick iproute2
  libavformat-dev libavcodec-dev libswscale-dev ffmpeg
)
# One query for all of them (one per package took seconds on a busy machine, and CI runs this twice).
# (dpkg-query fails when any of them is unknown to dpkg; those that are known are listed all the same.)
installed=" $({ dpkg-query -W -f='${Package}=${Status}\n' "${packages[@]}" 2>/dev/null || true; } |
  sed -n 's/=install ok installed$//p' | tr '\n' ' ') "
missing=()
for p in "${packages[@]}"; do
  [[ "$installed" == *" $p "* ]] || missing+=("$p")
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
