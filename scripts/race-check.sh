#!/usr/bin/env bash
# Builds the whole tree once with clang and ThreadSanitizer (which also keeps the
# tree building with clang, warnings as errors) and runs every test tier in it: the
# device, engine and station tests, the widgets and the executable end to end. Any
# race report fails the test that raised it. LV_TSAN_BUILD_DIR picks the build
# folder (default build-tsan/).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${LV_TSAN_BUILD_DIR:-$top/build-tsan}
"$top/scripts/install-deps.sh" clang libclang-rt-14-dev llvm
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DLV_TSAN=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$top/tests/tsan_qt.supp"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 300
