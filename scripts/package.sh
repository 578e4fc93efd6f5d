#!/usr/bin/env bash
# Builds the station as a packager does (Release, warnings as errors) and makes the
# Debian package lumivane-station_<version>_<arch>.deb in the package build folder,
# whose path it prints last. LV_PACKAGE_BUILD_DIR picks that folder (default
# build-package/).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${LV_PACKAGE_BUILD_DIR:-$top/build-package}
# dpkg-shlibdeps (dpkg-dev) finds the runtime packages; fakeroot gives root-owned files.
"$top/scripts/install-deps.sh" dpkg-dev fakeroot
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLV_BENCHMARKS=OFF \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target lumivane-station
rm -f "$build"/lumivane-station_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/lumivane-station_*.deb
