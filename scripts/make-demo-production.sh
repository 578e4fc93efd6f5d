#!/usr/bin/env bash
# Remakes the files of the production demo program in data/programs/, for the
# simulated controller only:
#   production_fw.bin       a demo raw firmware (a banner, then bytes of a fixed
#                           generator), and production_fw.bin.sig, its checksum
#                           file: the checksum of the type S image the station
#                           builds from it, worked out here on its own;
#   production_panel.xmls   the panel's parameter file: the demo configuration of
#                           data/conf-src with the simulated panel's hardware id
#                           and without id entries of its own, enciphered under
#                           the demo XMLS key of data/keys.ini;
#   production.lvcf.encp    the program, scrambled from production.lvcf.xml under
#                           the demo keys' default station password (the build's
#                           lv-write-program); kept as it is when it already holds
#                           that program, since every save draws a fresh trailer.
# Every output is the same from the same sources, so on an up-to-date tree the
# script changes nothing.
# Usage: scripts/make-demo-production.sh [keys.ini]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
keys=${1:-$top/data/keys.ini}
build=${LV_BUILD_DIR:-$top/build}
programs=$top/data/programs
# The firmware and the parameter file are worked out in Python.
"$top/scripts/install-deps.sh" python3

source "$top/scripts/demo-keys.sh"
demo_cipher make-demo-production "$keys" XMLS

# ---- the firmware and its checksum file ----
python3 - "$programs/production_fw.bin" "$programs/production_fw.bin.sig" <<'PYTHON'
import os, sys

raw_path, sig_path = sys.argv[1], sys.argv[2]
SIZE = 0x9000

def misr(data):
    state = 0
    for byte in data:
        feedback = bin(state & 0x88B7).count("1") & 1
        state = (((state << 1) | feedback) & 0xFFFF) ^ byte
    return state

def rotating(data):
    c = 0xFFFFFFFF
    for at in range(0, len(data) - len(data) % 4, 4):
        feedback = ((c >> 31) ^ (c >> 21) ^ (c >> 1)) & 1
        c = (((c << 1) | feedback) & 0xFFFFFFFF) ^ int.from_bytes(data[at:at + 4], "little")
    return c

# The checksums' known answers.
assert misr(b"abc") == 0x0123
assert rotating(b"abcd") == 0x9B9C9D9E

raw = bytearray(b"Lumivane RQX441X demo firmware for the simulated controller; not for a real panel.\0")
x = 0x2545F491
while len(raw) < SIZE:
    x = (x * 1103515245 + 12345) & 0xFFFFFFFF
    raw.append((x >> 16) & 0xFF)

# The type S image: header, then the firmware padded to whole 28-byte blocks.
padded = bytes(raw) + bytes(-len(raw) % 28)
header = bytes([0xF5, 0x68, 0xE3, 0xA9]) + (len(padded) // 28).to_bytes(4, "little") \
    + rotating(padded).to_bytes(4, "little") + b"\xff" * 20
image = header + padded
assert image[-4:] != bytes([0x10, 0x56, 0x19, 0x26]), "the image must not end in a section table"
checksum = misr(image)
assert checksum != 0

for path, content in ((raw_path, bytes(raw)), (sig_path, ("%4X" % checksum).encode())):
    with open(path + ".new", "wb") as out:
        out.write(content)
    os.replace(path + ".new", path)
    print("wrote data/programs/" + os.path.basename(path))
PYTHON

# ---- the parameter file ----
plain=$(mktemp)
trap 'rm -f "$plain"' EXIT
# The panel's own hardware id; no id entries of its own, so that the station
# stamps the file's XMLS ids from its digest, as it does for a file made so.
python3 - "$top/data/conf-src/Config-321921400.xml" "$plain" <<'PYTHON'
import re, sys

text = open(sys.argv[1], encoding="utf-8").read()
entry = re.compile(r"[ \t]*<Parameter>(?:(?!</Parameter>).)*?</Parameter>\r?\n", re.S)

def edit(match):
    block = match.group(0)
    name = re.search(r"<Name>([^<]*)</Name>", block).group(1)
    if name in ("XMLS_ID1", "XMLS_ID2"):
        return ""
    if name == "Hardware ID":
        return re.sub(r"<Data>[^<]*</Data>", "<Data>0x00A10B02</Data>", block)
    return block

edited, entries = entry.subn(edit, text)
edited = re.sub(r"<MoreInfo>[^<]*</MoreInfo>",
                "<MoreInfo>Parameter file of the simulated panel for the production demo; not for production.</MoreInfo>",
                edited)
assert "<Data>0x00A10B02</Data>" in edited and "XMLS_ID1" not in edited, "unexpected demo configuration"
open(sys.argv[2], "w", encoding="utf-8").write(edited)
PYTHON
demo_encipher "$plain" "$programs/production_panel.xmls"
echo "wrote data/programs/production_panel.xmls"

# ---- the program ----
cmake --build "$build" --target lv-write-program >/dev/null
"$build/tests/lv-write-program" "$keys" "$programs/production.lvcf.xml"
