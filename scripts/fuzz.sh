#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (ASan and UBSan included) and
# runs each on its seed corpus tests/fuzz/corpus/NAME/ (every finding kept there is a
# seed too) with its dictionary of the format's words (tests/fuzz/dict/), several
# targets at once. Fails on any crash, leak, sanitizer report or failed check; the
# input that caused it is kept under <build>/fuzz-findings/ and the fuzzer's output
# is printed.
#
# By default (CI) each target makes a fixed number of runs from a fixed seed, so the
# same tree makes the same runs and gives the same answer every time, in any folder
# and on any number of processors. --explore runs each target for a fixed time from
# a seed of the fuzzer's own choosing instead, to look for new findings; the inputs
# it grows are kept under <build>/fuzz-explore/ and the next exploring run starts
# from them.
#   LV_FUZZ_BUILD_DIR  build folder (default build-fuzz/)
#   LV_FUZZ_RUNS       runs of each target (default 100000)
#   LV_FUZZ_SEED       the fuzzers' random seed (default 1)
#   LV_FUZZ_SECONDS    time of each target with --explore (default 300)
#   LV_FUZZ_JOBS       targets run at once (default: half the processors)
#   LV_JOBS            compilers run at once (default: one per processor)
#   scripts/fuzz.sh [--explore] [TARGET...]   (names as in tests/fuzz/corpus/; default all)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${LV_FUZZ_BUILD_DIR:-$top/build-fuzz}
mode=fixed
if [ "${1:-}" = "--explore" ]; then
  mode=explore
  shift
fi
runs=${LV_FUZZ_RUNS:-100000}
seed=${LV_FUZZ_SEED:-1}
seconds=${LV_FUZZ_SECONDS:-300}
jobs=${LV_FUZZ_JOBS:-$(( ($(nproc) + 1) / 2 ))}

"$top/scripts/install-deps.sh" clang libclang-rt-14-dev llvm

# One fuzzing run at a time on a machine. It builds and runs through one fixed
# folder that stands for the tree and its build folder wherever they are: the
# fuzzers steer by the values the code compares, and with the source paths the
# sanitizers keep, a build made elsewhere would be laid out otherwise and take
# other paths from the same seed.
view=/tmp/lv-fuzz
mkdir -p "$view"
exec 9>"$view/.lock"
flock -n 9 || { echo "fuzz: another fuzzing run is going on ($view is in use)" >&2; exit 2; }
mkdir -p "$build"
build=$(cd "$build" && pwd)
# A build folder configured through another path is made anew.
if [ -f "$build/CMakeCache.txt" ] &&
  ! grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$view/tree" "$build/CMakeCache.txt"; then
  rm -rf "$build"
  mkdir -p "$build"
fi
ln -sfn "$top" "$view/tree"
ln -sfn "$build" "$view/build"
rm -rf "$view/scratch"
trap 'rm -rf "$view/scratch" "$view/bin"' EXIT
CC=clang CXX=clang++ cmake -S "$view/tree" -B "$view/build" -G Ninja -DLV_FUZZ=ON -DLV_BENCHMARKS=OFF >/dev/null
cmake --build "$view/build" -j"${LV_JOBS:-$(nproc)}" --target fuzzers

targets=("$@")
if ((${#targets[@]} == 0)); then
  for dir in "$top"/tests/fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi
for name in "${targets[@]}"; do
  [ -d "$top/tests/fuzz/corpus/$name" ] || { echo "fuzz: no target $name (tests/fuzz/corpus/$name/)" >&2; exit 2; }
done
# The fuzzers run from one folder too: the sanitizers read the program's own
# path from the system, which would be the build folder's.
rm -rf "$view/bin"
mkdir -p "$view/bin"
for name in "${targets[@]}"; do cp "$build/tests/fuzz/fuzz_$name" "$view/bin/"; done
findings=$view/build/fuzz-findings
rm -rf "$findings"
mkdir -p "$findings"
launch=()
environment=()
if [ "$mode" = explore ]; then
  # What earlier exploring runs grew is where this one starts.
  work=$view/build/fuzz-explore
  budget=(-max_total_time="$seconds")
else
  # Only the checked-in seeds: the run owes nothing to an earlier one.
  work=$view/build/fuzz-work
  rm -rf "$work"
  # Nor do they take mutations from the values the code compared (-use_cmp=0):
  # those include what the file system says of the files a target wrote (their
  # inodes), which differs from run to run. Exploring runs keep them.
  budget=(-runs="$runs" -seed="$seed" -use_cmp=0)
  # The values compared include addresses: without address randomisation, and
  # with the same environment (whose size moves the stack), they are the same in
  # every run.
  launch=(setarch "$(uname -m)" --addr-no-randomize)
  "${launch[@]}" true || { echo "fuzz: cannot start the fuzzers without address randomisation" >&2; exit 2; }
  environment=(-i PATH=/usr/bin:/bin)
fi
mkdir -p "$work"

run_one() {
  local name=$1 exe="$view/bin/fuzz_$1" log="$work/$1.log"
  mkdir -p "$work/$name"
  local dict=() file="$view/tree/tests/fuzz/dict/$1.dict"
  [ -f "$file" ] && dict=(-dict="$file")
  local budget launch environment
  read -ra budget <<<"$fuzz_budget"
  read -ra launch <<<"$fuzz_launch"
  read -ra environment <<<"$fuzz_environment"
  # New inputs go to the work folder; the checked-in seeds are only read. The
  # corpus is not read again while the fuzzer runs (-reload=0): what it holds at
  # the start is all a run depends on. The files a target writes lie in the same
  # folder every time.
  if env "${environment[@]}" LV_FUZZ_SCRATCH="$view/scratch/$name" "${launch[@]}" "$exe" "${budget[@]}" -reload=0 -timeout=10 \
      -rss_limit_mb=2048 "${dict[@]}" -artifact_prefix="$findings/$name-" "$work/$name" \
      "$view/tree/tests/fuzz/corpus/$name" >"$log" 2>&1; then
    echo "fuzz $name: $(grep -Eo 'Done [0-9]+ runs' "$log" | tail -1 || echo done)," \
      "$(grep -Eo 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -1 || echo no coverage line), no finding"
  else
    echo "fuzz $name: FAILED (seed $(grep -Eo 'Seed: [0-9]+' "$log" | head -1 | cut -d' ' -f2))"
    tail -n 60 "$log"
    return 1
  fi
}
export -f run_one
fuzz_budget="${budget[*]}"
fuzz_launch="${launch[*]}"
fuzz_environment="${environment[*]}"
export view work findings fuzz_budget fuzz_launch fuzz_environment
cd "$view/tree"
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}'
