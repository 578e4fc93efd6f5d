#!/usr/bin/env bash
# Runs a demo program in batch mode against the simulated controller, in a
# station folder of its own under the build folder, prints the test log, and
# ends with 0 when the station ran and logged the verdict that demo expects,
# else non-zero with a one-line reason. (The station itself ends every batch
# run with 1; the verdict is in the test log.)
#   scripts/run-demo.sh [production|demo_pass|demo_fail]
# A demo's own files (firmware, parameter file) lie beside it in data/programs,
# named after it: NAME_*. The simulated controller spends LUMIVANE_SIM_REPORT_MS
# (1 unless set) milliseconds on the wire for each report.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${LV_BUILD_DIR:-$top/build}
program=${1:-production}
station=${LV_DEMO_STATION:-$build/demo-station}
programs=$top/data/programs

fail() {
  echo "run-demo: $*" >&2
  exit 1
}

case $program in
  production | demo_pass) expected=">> PASS <<" ;;
  demo_fail) expected=">> FAIL <<" ;;
  *) fail "no demo program '$program'; the demos are production, demo_pass and demo_fail" ;;
esac
[[ -f $programs/$program.lvcf.encp ]] || fail "data/programs/$program.lvcf.encp is missing"
[[ -x $build/lumivane-station ]] || fail "no station at $build/lumivane-station; build it first (scripts/setup.sh)"

# The station takes its settings and configuration files only when nobody but its
# own user may write them, whatever the checkout's modes.
umask 0022
rm -rf "$station"
mkdir -p "$station" || fail "cannot make the station folder $station"
install -m 0600 "$top/data/keys.ini" "$station/keys.ini" &&
  mkdir -p "$station/conf" && install -m 0644 "$top/data/conf/"* "$station/conf/" &&
  install -m 0644 "$programs/demo_config.ini" "$station/config.ini" &&
  cp "$programs/$program.lvcf.encp" "$station/" || fail "cannot lay out the station folder $station"
shopt -s nullglob
for own in "$programs/${program}_"*; do
  cp "$own" "$station/" || fail "cannot copy $own into $station"
done

export LUMIVANE_HID=${LUMIVANE_HID:-sim}
export LUMIVANE_SIM_REPORT_MS=${LUMIVANE_SIM_REPORT_MS:-1}
export LUMIVANE_STATION_DIR=$station
"$build/lumivane-station" "$program.lvcf.encp" MSG
code=$?
log=$station/stavlo_testlog.txt
echo "---- $log ----"
cat "$log" 2>/dev/null || echo "(no test log)"
echo "---- the station ended with exit code $code ----"

[[ $code == 1 ]] || fail "the station ended with exit code $code, where a batch run ends with 1"
[[ -f $log ]] || fail "the station wrote no test log (its console above says why)"
lines=$(tr -d '\r' <"$log")
[[ $(tail -n 1 <<<"$lines") == "##Batch File End##" ]] || fail "the test log does not end with the end of the batch run"
verdict=$(grep -E '^>> (PASS|FAIL) <<$' <<<"$lines" | tail -n 1)
[[ -n $verdict ]] || fail "the test log holds no verdict"
[[ $verdict == "$expected" ]] || fail "$program expects $expected, the test log says $verdict"
echo "run-demo: $program ended in $verdict, as it should"
