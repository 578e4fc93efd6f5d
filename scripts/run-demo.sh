#!/usr/bin/env bash
# Runs what the station has so far against the simulated controller.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${LV_BUILD_DIR:-$top/build}
export LUMIVANE_HID=sim
exec "$build/lumivane-station" "$@"
