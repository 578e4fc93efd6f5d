#!/usr/bin/env bash
# Runs a demo program in batch mode against the simulated controller, in a station
# folder of its own under the build folder, prints the datalog and ends with the
# station's exit code (1 after every batch run; the verdict is in the datalog).
#   scripts/run-demo.sh [demo_pass|demo_fail]
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${LV_BUILD_DIR:-$top/build}
program=${1:-demo_pass}
station=$build/demo-station
if [[ ! -f "$top/data/programs/$program.lvcf.encp" ]]; then
  echo "run-demo: no demo program '$program' in data/programs" >&2
  exit 2
fi
rm -rf "$station"
mkdir -p "$station"
install -m 0600 "$top/data/keys.ini" "$station/keys.ini"
cp -r "$top/data/conf" "$station/conf"
cp "$top/data/programs/demo_config.ini" "$station/config.ini"
cp "$top/data/programs/$program.lvcf.encp" "$station/"
export LUMIVANE_HID=${LUMIVANE_HID:-sim}
export LUMIVANE_STATION_DIR=$station
"$build/lumivane-station" "$program.lvcf.encp" MSG
code=$?
echo "---- $station/stavlo_testlog.txt ----"
cat "$station/stavlo_testlog.txt" 2>/dev/null || echo "(no datalog)"
echo "---- exit code $code ----"
exit "$code"
