#!/usr/bin/env bash
# Regenerates the simulated station's controller configuration files: each plain
# data/conf-src/Config-<n>.xml becomes data/conf/Config-<n>, enciphered with two-key
# Triple-DES in CBC mode under the demo configuration-file key of data/keys.ini
# (the cipher takes the first 8 bytes of the 10-byte vector). Demo values only.
# Usage: scripts/make-demo-config.sh [keys.ini]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
keys=${1:-$top/data/keys.ini}

# The value of `key` in section [ConfigFile]; never printed.
setting() {
  awk -v want="$1" '
    /^\[/ { section = ($0 == "[ConfigFile]") ; next }
    section && index($0, want "=") == 1 { sub(/^[^=]*=/, ""); gsub(/[ \t\r]/, ""); print; exit }
  ' "$keys"
}

key=$(setting Key)
iv=$(setting IV)
if [[ ! $key =~ ^[0-9A-Fa-f]{32}$ || ! $iv =~ ^[0-9A-Fa-f]{20}$ ]]; then
  echo "make-demo-config: [ConfigFile] Key (16 bytes) and IV (10 bytes) missing or malformed in $keys" >&2
  exit 1
fi

mkdir -p "$top/data/conf"
shopt -s nullglob
for source in "$top"/data/conf-src/Config-*.xml; do
  name=$(basename "$source" .xml)
  target="$top/data/conf/$name"
  openssl enc -des-ede-cbc -K "$key" -iv "${iv:0:16}" -in "$source" -out "$target.tmp"
  mv "$target.tmp" "$target"
  echo "wrote data/conf/$name"
done
