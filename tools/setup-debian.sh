#!/usr/bin/env bash
# Installs every Debian package the player, its tests and its tools need.
# Idempotent: packages already present are skipped, so a second run is quick.
# With --fuzz it also installs clang and its libFuzzer runtime, which only
# the fuzz build (tools/run-fuzz.sh) needs.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git lld
  libsdl2-dev libasound2-dev
  libfreetype-dev libfontconfig-dev fonts-ipafont-gothic
  zlib1g-dev libpng-dev libjpeg-dev libtiff-dev
  libogg-dev libvorbis-dev libtheora-dev libopusfile-dev libspeexdsp-dev libopusenc-dev
  libfluidsynth-dev timgm6mb-soundfont
  libcurl4-openssl-dev libssl-dev libfmt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  lua5.4 liblua5.4-dev
  xvfb
)
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "setup: run as root or install sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo_cmd=(sudo)
fi
echo "setup: installing ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
