#!/usr/bin/env bash
# Remakes the screenshots of docs/ on X screens of 1366x768 and 1920x1080, each on
# a server of its own (Xvfb) with the station on the simulated controller, in a
# station folder laid out as scripts/run-demo.sh lays it out, the production
# program as the working program:
#   main-window-SIZE.png     under openbox, after START has run the program to PASS;
#   program-editor-SIZE.png  without a window manager: the password cover lowered,
#                            the station password changed from its default, the
#                            editor opened with Configuration, "Draw Frame/Cross
#                            Simple Test" inserted from the picker and selected;
#   item-picker-SIZE.png     the picker just before that insert.
# docs/main-window.png is the window's own picture from the production-run test
# (LV_MAIN_WINDOW_SCREENSHOT). Needs Xvfb, openbox, xdotool and ImageMagick's
# import (Debian's xvfb, openbox, xdotool, imagemagick); installs none of them.
#   scripts/make-screenshots.sh [OUTPUT_FOLDER]   (docs/ by default)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${LV_BUILD_DIR:-$top/build}
out=${1:-$top/docs}
station_exe=$build/lumivane-station
for tool in Xvfb openbox xdotool import; do
  command -v "$tool" >/dev/null || { echo "make-screenshots: $tool is not installed" >&2; exit 1; }
done
[[ -x $station_exe ]] || { echo "make-screenshots: no station at $station_exe; build it first" >&2; exit 1; }
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A fresh station folder; its path on standard output.
lay_out_station() {
  local st
  st=$(mktemp -d "$work/station.XXXX")
  (
    umask 0022
    install -m 0600 "$top/data/keys.ini" "$st/keys.ini"
    mkdir -p "$st/conf" && install -m 0644 "$top/data/conf/"* "$st/conf/"
    install -m 0644 "$top/data/programs/demo_config.ini" "$st/config.ini"
    cp "$top/data/programs/production.lvcf.encp" "$st/stavlo_config.lvcf.encp"
    cp "$top/data/programs/production_"* "$st/"
  )
  chmod 0700 "$st"
  echo "$st"
}

# Starts a server of SIZE; sets DISPLAY.
start_server() {
  local fd_file=$work/display.$1
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$fd_file" &
  pids+=($!)
  for _ in $(seq 100); do [[ -s $fd_file ]] && break; sleep 0.1; done
  [[ -s $fd_file ]] || { echo "make-screenshots: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=:$(cat "$fd_file")
}

start_station() {
  LUMIVANE_HID=sim LUMIVANE_SIM_REPORT_MS=1 LUMIVANE_STATION_DIR=$1 QT_QPA_PLATFORM=xcb \
    "$station_exe" >"$1/console.txt" 2>&1 &
  pids+=($!)
}

# The first visible window whose name matches; waits up to ten seconds.
window() {
  local w=""
  for _ in $(seq 50); do
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
    [[ -n $w ]] && break
    sleep 0.2
  done
  [[ -n $w ]] || { echo "make-screenshots: no window '$1'" >&2; exit 1; }
  echo "$w"
}

click() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
  sleep 0.7
}

typed() {
  xdotool type --delay 30 "$1"
}

stop_all() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  pids=()
  sleep 0.5
}

main_window() {
  local size=$1 st
  st=$(lay_out_station)
  start_server "$size"
  openbox >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
  start_station "$st"
  local main
  main=$(window 'RQX441X')
  sleep 2
  click "$main" 338 291  # START
  for _ in $(seq 240); do
    grep -q '>> PASS <<\|>> FAIL <<' "$st/stavlo_testlog.txt" 2>/dev/null && break
    sleep 0.5
  done
  sleep 4
  import -window root "$out/main-window-$size.png"
  stop_all
}

editor_and_picker() {
  local size=$1 st main editor
  st=$(lay_out_station)
  start_server "$size"
  start_station "$st"
  main=$(window 'RQX441X')
  sleep 2
  # The cover, lowered with the default station password; a new password; the
  # cover again, lowered with the new one; then Configuration.
  click "$main" 270 27
  window '^Password$' >/dev/null
  typed DemoPSW8 && xdotool key Return && sleep 0.7
  click "$main" 466 27
  window '^Change Password$' >/dev/null
  typed DemoPSW8 && xdotool key Tab && typed Station1 && xdotool key Tab && typed Station1
  xdotool key Return && sleep 0.7
  xdotool key Return && sleep 0.7  # "Change Password Successfully !!"
  click "$main" 270 27
  window '^Password$' >/dev/null
  typed Station1 && xdotool key Return && sleep 0.7
  click "$main" 348 27
  editor=$(window '^Stavlo_Params$')
  sleep 1
  # Into the editor's list, Tab to Insert Item, the password, then the picker's
  # entry by the keyboard.
  click "$editor" 245 300
  xdotool key Tab space && sleep 0.7
  window '^Password$' >/dev/null
  typed Station1 && xdotool key Return && sleep 1
  window 'Item List' >/dev/null
  sleep 0.5
  xdotool key Home
  for _ in $(seq 20); do xdotool key Down; done
  sleep 0.7
  import -window root "$out/item-picker-$size.png"
  xdotool key Return && sleep 1
  click "$editor" 245 93  # the inserted item, first in the list
  sleep 0.5
  import -window root "$out/program-editor-$size.png"
  stop_all
}

for size in 1366x768 1920x1080; do
  main_window "$size"
  editor_and_picker "$size"
done
echo "make-screenshots: the pictures are in $out"
