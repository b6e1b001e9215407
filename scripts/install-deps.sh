#!/usr/bin/env bash
# Installs, only when missing, every Debian package the project builds, tests
# and runs with. Safe to run again: it does nothing when all are present.
set -euo pipefail

packages=(
  build-essential g++ cmake ninja-build pkg-config make
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libtomcrypt-dev libtommath-dev
  libsdl2-dev libsdl2-image-dev
  libopenal-dev
  libgl-dev libgl1-mesa-dri libglm-dev
  xvfb xauth xdotool libx11-dev
  iproute2 util-linux
  clang libclang-rt-14-dev lld
  espeak-ng sox freeglut3-dev
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=""
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
