#!/usr/bin/env bash
# Tries the Debian package for real, as root on this machine: builds it, installs it
# with its dependencies, sets up the station folder as a site administrator would
# (the demo keys, controller configuration and program), and runs the installed
# launcher as a throwaway member of the operator group, without root, on the
# simulated controller to a batch verdict. Removes the package, the user and the
# station folder afterwards, also when a step fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
[ "$(id -u)" -eq 0 ] || { echo "test-package: run as root (it installs the package)" >&2; exit 2; }
if dpkg-query -W lumivane-station >/dev/null 2>&1; then
  echo "test-package: lumivane-station is installed already; not touching it" >&2
  exit 2
fi

deb=$("$top/scripts/package.sh" | tail -n 1)
station=/var/lib/lumivane-station
user=lv-operator-$$
cleanup() {
  userdel -r "$user" >/dev/null 2>&1 || true
  dpkg --purge lumivane-station >/dev/null 2>&1 || true
  rm -rf "$station"
}
trap cleanup EXIT

DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" >/dev/null
fail() { echo "test-package: $*" >&2; exit 1; }
[ "$(stat -c '%U:%G %a' "$station")" = "root:plugdev 2770" ] ||
  fail "station folder is $(stat -c '%U:%G %a' "$station"), not root:plugdev 2770"
[ -f /usr/lib/udev/rules.d/70-lumivane.rules ] || fail "no udev rule installed"
[ -f "$station/config.ini" ] || fail "no config.ini in the station folder"

# What the administrator puts there: keys readable by the group only.
demo=/usr/share/lumivane-station/demo
install -o root -g plugdev -m 0640 "$demo/keys.ini" "$station/keys.ini"
install -o root -g plugdev -m 0660 "$demo/programs/demo_config.ini" "$station/config.ini"
install -o root -g plugdev -m 0640 "$demo/conf/"* "$station/conf/"
install -o root -g plugdev -m 0640 "$demo/programs/demo_pass.lvcf.encp" "$station/"

useradd -m -G plugdev "$user"
set +e
output=$(cd / && runuser -u "$user" -- env -i PATH=/usr/bin:/bin HOME="/home/$user" \
  LUMIVANE_HID=sim QT_QPA_PLATFORM=offscreen lumivane-station demo_pass.lvcf.encp MSG 2>&1)
code=$?
set -e
log=$station/stavlo_testlog.txt
[ "$code" -eq 1 ] || fail "the batch run ended with $code, not 1: $output"
[ -f "$log" ] || fail "the operator's run wrote no datalog: $output"
grep -q '>> PASS <<' "$log" || fail "the datalog holds no PASS verdict: $(cat "$log")"
[ "$(stat -c '%U:%G' "$log")" = "$user:plugdev" ] || fail "datalog owned by $(stat -c '%U:%G' "$log")"
[ "$(( 0$(stat -c '%a' "$log") & 0060 ))" -eq $(( 0060 )) ] || fail "datalog not writable by the group"
echo "test-package: $(basename "$deb") installed; $user (plugdev, not root) ran the demo: >> PASS <<"
