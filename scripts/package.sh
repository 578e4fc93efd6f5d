#!/usr/bin/env bash
# Builds the station as a packager does (Release, warnings as errors) and makes the
# Debian package lumivane-station_<version>_<arch>.deb in the package build folder,
# whose path it prints last. LV_PACKAGE_BUILD_DIR picks that folder (default
# build-package/), LV_JOBS the number of parallel jobs (default: every core), as for scripts/build.sh.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${LV_PACKAGE_BUILD_DIR:-$top/build-package}
# CPack finds the station's runtime packages with file and dpkg-shlibdeps (dpkg-dev);
# it writes the package's files as root's itself.
"$top/scripts/install-deps.sh" dpkg-dev file
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLV_BENCHMARKS=OFF \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$build" -j"${LV_JOBS:-$(nproc)}" --target lumivane-station
rm -f "$build"/lumivane-station_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/lumivane-station_*.deb
