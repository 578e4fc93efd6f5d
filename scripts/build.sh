#!/usr/bin/env bash
# Configures and builds the station. LV_BUILD_DIR picks the build folder (default
# build/), LV_SANITIZE=ON builds with AddressSanitizer and UBSan, LV_BENCHMARKS=OFF
# leaves the benchmarks out, LV_JOBS sets how many compilers run at once (default:
# one per processor).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${LV_BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build" -G Ninja -DLV_SANITIZE="${LV_SANITIZE:-OFF}" \
  -DLV_BENCHMARKS="${LV_BENCHMARKS:-ON}" >/dev/null
cmake --build "$build" -j"${LV_JOBS:-$(nproc)}"
