#!/usr/bin/env bash
# Installs every Debian package the station's build and tests need, and the extra
# packages named as arguments (clang's sanitizer and libFuzzer runtimes for the race
# and fuzz checks, dpkg-dev and file for the package). Safe to run again.
#   scripts/install-deps.sh [PACKAGE...]
set -euo pipefail
packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libgl-dev
  libpugixml-dev libssl-dev openssl libudev-dev libusb-1.0-0-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  "$@"
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
