#!/usr/bin/env bash
# Sets up, builds and runs every test tier on the virtual clock. LV_JOBS sets how
# many compilers and tests run at once (default: one per processor).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
build=${LV_BUILD_DIR:-$top/build}
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j"${LV_JOBS:-$(nproc)}" --timeout 120
