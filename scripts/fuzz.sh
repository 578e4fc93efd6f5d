#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (ASan and UBSan included) and
# runs each for a fixed time on its seed corpus (and its dictionary of the format's
# words, tests/fuzz/dict/), several at once. Fails on
# any crash, leak, sanitizer report or failed check; the input that caused it is kept
# under <build>/fuzz-findings/ and the fuzzer's output is printed.
#   LV_FUZZ_BUILD_DIR  build folder (default build-fuzz/)
#   LV_FUZZ_SECONDS    time for each target (default 20)
#   LV_FUZZ_JOBS       targets run at once (default: half the processors)
#   scripts/fuzz.sh [TARGET...]   (names as in tests/fuzz/corpus/; default all)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${LV_FUZZ_BUILD_DIR:-$top/build-fuzz}
seconds=${LV_FUZZ_SECONDS:-20}
jobs=${LV_FUZZ_JOBS:-$(( ($(nproc) + 1) / 2 ))}

"$top/scripts/install-deps.sh" clang libclang-rt-14-dev llvm
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DLV_FUZZ=ON -DLV_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzzers

targets=("$@")
if ((${#targets[@]} == 0)); then
  for dir in "$top"/tests/fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi
findings=$build/fuzz-findings
work=$build/fuzz-work
rm -rf "$findings" "$work"
mkdir -p "$findings" "$work"

run_one() {
  local name=$1 exe="$build/tests/fuzz/fuzz_$1" log="$work/$1.log"
  mkdir -p "$work/$name"
  local dict=() file="$top/tests/fuzz/dict/$1.dict"
  [ -f "$file" ] && dict=(-dict="$file")
  # New inputs go to the work folder; the checked-in seeds are only read.
  if "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "${dict[@]}" \
      -artifact_prefix="$findings/$name-" "$work/$name" "$top/tests/fuzz/corpus/$name" \
      >"$log" 2>&1; then
    echo "fuzz $name: $(grep -Eo 'Done [0-9]+ runs' "$log" | tail -1 || echo done), no finding"
  else
    echo "fuzz $name: FAILED"
    tail -n 60 "$log"
    return 1
  fi
}
export -f run_one
export build top work findings seconds
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}'
