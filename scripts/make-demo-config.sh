#!/usr/bin/env bash
# Regenerates the simulated station's controller configuration files: each plain
# data/conf-src/Config-<n>.xml becomes data/conf/Config-<n>, and each line of
# data/conf-src/firmware.list one more file made from the source it names under the
# firmware name it gives; all enciphered with two-key Triple-DES in CBC mode under
# the demo configuration-file key of data/keys.ini (the cipher takes the first
# 8 bytes of the 10-byte vector). Demo values only.
# Usage: scripts/make-demo-config.sh [keys.ini]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
keys=${1:-$top/data/keys.ini}
sources=$top/data/conf-src

source "$top/scripts/demo-keys.sh"
demo_cipher make-demo-config "$keys" ConfigFile

# encipher PLAIN NAME: writes data/conf/NAME.
encipher() {
  demo_encipher "$1" "$top/data/conf/$2"
  echo "wrote data/conf/$2"
}

mkdir -p "$top/data/conf"
shopt -s nullglob
for source in "$sources"/Config-*.xml; do
  encipher "$source" "$(basename "$source" .xml)"
done

list=$sources/firmware.list
[[ -f $list ]] || exit 0
plain=$(mktemp)
trap 'rm -f "$plain"' EXIT
# The older names of the sensing window, each rename applied once per line, in order.
older='s/>Phy_X1</>Phy_X0</; s/>Phy_Xn</>Phy_X1</; s/>Phy_Y1</>Phy_Y0</; s/>Phy_Yn</>Phy_Y1</'
while read -r number source window name; do
  [[ -z $number || $number == \#* ]] && continue
  if [[ ! $number =~ ^[0-9]+$ || ! -f $sources/$source || ! $window =~ ^(current|older)$ || -z $name ||
        $name == *[\<\>\&\|\\]* ]]; then
    echo "make-demo-config: bad line in data/conf-src/firmware.list: $number $source $window $name" >&2
    exit 1
  fi
  edits=(-e "s|<FirmwareName>[^<]*</FirmwareName>|<FirmwareName>$name</FirmwareName>|")
  if [[ $window == older ]]; then edits+=(-e "$older"); fi
  sed "${edits[@]}" "$sources/$source" >"$plain"
  encipher "$plain" "Config-$number"
done <"$list"
