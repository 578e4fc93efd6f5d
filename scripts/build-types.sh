#!/usr/bin/env bash
# Builds the whole tree (the station, every test suite, the tools and the benchmarks,
# warnings as errors) in the build types that CI's other steps do not make, each in a
# folder of its own, build-types/COMPILER-TYPE/: Release and Debug with GCC, Debug
# with clang. RelWithDebInfo, the default type, is the one of CI's sanitizer builds:
# GCC's with AddressSanitizer and UBSan, clang's with ThreadSanitizer. Nothing is run:
# the tests run in those sanitizer builds. A folder is removed once it has built,
# unless LV_KEEP_BUILDS=1.
#   LV_JOBS  compilers run at once (default: one per processor)
#   scripts/build-types.sh [gcc-Release] [gcc-Debug] [clang-Debug]   (default all three)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
builds=("$@")
((${#builds[@]})) || builds=(gcc-Release gcc-Debug clang-Debug)
"$top/scripts/install-deps.sh" clang
for name in "${builds[@]}"; do
  compiler=${name%%-*}
  type=${name#*-}
  case $compiler in
    gcc) cc=gcc cxx=g++ ;;
    clang) cc=clang cxx=clang++ ;;
    *) echo "build-types: no compiler $compiler in $name (gcc or clang)" >&2; exit 2 ;;
  esac
  case $type in
    Release | Debug | RelWithDebInfo | MinSizeRel) ;;
    *) echo "build-types: no build type $type in $name" >&2; exit 2 ;;
  esac
  folder=$top/build-types/$name
  echo "build-types: $name"
  CC=$cc CXX=$cxx cmake -S "$top" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE="$type" >/dev/null
  if ! cmake --build "$folder" -j"${LV_JOBS:-$(nproc)}" >"$folder/build.log" 2>&1; then
    grep -E -A12 'error|FAILED' "$folder/build.log" | head -n 80
    echo "build-types: $name does not build (the whole log: $folder/build.log)" >&2
    exit 1
  fi
  [ "${LV_KEEP_BUILDS:-0}" = 1 ] || rm -rf "$folder"
done
echo "build-types: ${builds[*]} built"
