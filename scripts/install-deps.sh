#!/usr/bin/env bash
# Installs the Debian packages Roadwing builds and runs with. Idempotent: asks
# apt-get only for what is missing, and only when something is missing.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev clang-format
  # engine libraries
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libstb-dev libepoxy-dev
  libbullet-dev libglm-dev nlohmann-json3-dev libsqlite3-dev
  libspdlog-dev libfmt-dev libcli11-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # software rendering, fonts, making test videos
  libgl1-mesa-dri libegl1 libegl-mesa0 fonts-dejavu-core ffmpeg
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
