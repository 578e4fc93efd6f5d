#!/usr/bin/env bash
# Tries the Debian package for real, as root on this machine: builds it, installs it
# with its dependencies, and makes two throwaway operator accounts (members of the
# operator group) and one account outside that group. Each operator's station folder
# is laid out as a site administrator would (the demo keys, controller configuration
# and program), and each operator runs the installed launcher, without root, on the
# simulated controller to a batch verdict. Then it shows that no account can cross
# into another's station: none can make it run a program, have it write through a
# link, replace its files or read its keys; that the station itself refuses a
# file of another account or a link that does land in its folder, a program of
# another account's in a folder both reach, and a station folder in another
# account's folder. Removes the accounts and every file it made afterwards, also
# when a step fails, and the package when it installed it: a package someone else
# installed, before or during the build, is left alone.
#   LV_PACKAGE_DEB=FILE installs FILE instead of building the package.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
[ "$(id -u)" -eq 0 ] || { echo "test-package: run as root (it installs the package)" >&2; exit 2; }
installed() { dpkg-query -W lumivane-station >/dev/null 2>&1; }
if installed; then
  echo "test-package: lumivane-station is installed already; not touching it" >&2
  exit 2
fi

deb=${LV_PACKAGE_DEB:-}
[ -n "$deb" ] || deb=$("$top/scripts/package.sh" | tail -n 1)
opA=lv-op-a-$$
opB=lv-op-b-$$
outsider=lv-outside-$$
accounts=()
madeHere=()
installedHere=false
cleanup() {
  for account in "${accounts[@]}"; do userdel -r "$account" >/dev/null 2>&1 || true; done
  for made in "${madeHere[@]}"; do rm -rf "$made"; done
  if $installedHere; then dpkg --purge lumivane-station >/dev/null 2>&1 || true; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() { echo "test-package: $*" >&2; exit 1; }
# The build takes a while on a shared machine: someone may have installed the
# package meanwhile, and that package is theirs.
if installed; then
  echo "test-package: lumivane-station was installed while the package was built; not touching it" >&2
  exit 2
fi
# From here on the package is this run's, even when its installation fails halfway.
installedHere=true
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" >/dev/null

# ---- What the package installs: root's, writable by root only ----
rule=/usr/lib/udev/rules.d/70-lumivane.rules
[ -f "$rule" ] || fail "no udev rule installed"
grep -q '/etc/udev/rules.d/70-lumivane.rules' "$rule" ||
  fail "the udev rule's header does not say how a site overrides it in /etc/udev/rules.d"
for installed in /usr/bin/lumivane-station /usr/lib/lumivane-station/lumivane-station "$rule" \
  /usr/share/lumivane-station/config.ini /usr/share/lumivane-station/demo/conf; do
  [ -e "$installed" ] || fail "$installed is not installed"
  owner=$(stat -c '%u' "$installed")
  mode=$(stat -c '%a' "$installed")
  [ "$owner" -eq 0 ] && [ $((0$mode & 022)) -eq 0 ] || fail "$installed is $owner, mode $mode: not root's alone"
done
[ ! -e /var/lib/lumivane-station ] || fail "the package made the shared station folder /var/lib/lumivane-station"

useradd -m -G plugdev "$opA"
accounts+=("$opA")
useradd -m -G plugdev "$opB"
accounts+=("$opB")
useradd -m "$outsider"
accounts+=("$outsider")
! id -nG "$outsider" | grep -qw plugdev || fail "$outsider is in plugdev"
# Each account's runtime folder, as a login session's /run/user/UID: in its home,
# so that it goes with the account.
for account in "${accounts[@]}"; do runuser -u "$account" -- mkdir -m 0700 "/home/$account/.runtime"; done

folder() { echo "/home/$1/.local/share/lumivane-station"; }
# Runs the installed launcher as `account` in a clean environment, for at most
# five minutes: a station that hangs fails the check instead of stopping it.
station() {
  local account=$1
  shift
  (cd / && runuser -u "$account" -- timeout 300 env -i PATH=/usr/bin:/bin HOME="/home/$account" \
    XDG_RUNTIME_DIR="/home/$account/.runtime" LUMIVANE_HID=sim QT_QPA_PLATFORM=offscreen lumivane-station "$@" 2>&1)
}
# Runs `command` (a shell line) as `account`; it must fail.
refused() {
  local account=$1 what=$2 command=$3
  if runuser -u "$account" -- sh -c "$command" >/dev/null 2>&1; then
    fail "$account could $what"
  fi
}

# ---- The first start makes a station folder for its account alone ----
set +e
station "$outsider" demo_pass.lvcf.encp MSG >/dev/null
set -e
d=$(folder "$outsider")
[ "$(stat -c '%U %a' "$d")" = "$outsider 700" ] || fail "the first start made $d as $(stat -c '%U %a' "$d"), not $outsider 700"

# ---- Each operator's station, as the README lays it out ----
demo=/usr/share/lumivane-station/demo
for op in "$opA" "$opB"; do
  d=$(folder "$op")
  runuser -u "$op" -- mkdir -p -m 0700 "$d" "$d/conf"
  install -o "$op" -m 0600 "$demo/keys.ini" "$d/keys.ini"
  install -o root -m 0644 "$demo/programs/demo_config.ini" "$d/config.ini"
  install -o root -m 0644 "$demo/conf/"* "$d/conf/"
  install -o root -m 0644 "$demo/programs/demo_pass.lvcf.encp" "$d/"
  set +e
  output=$(station "$op" demo_pass.lvcf.encp MSG)
  code=$?
  set -e
  log=$d/stavlo_testlog.txt
  [ "$code" -eq 1 ] || fail "$op's batch run ended with $code, not 1: $output"
  [ -f "$log" ] || fail "$op's run wrote no datalog: $output"
  grep -q '>> PASS <<' "$log" || fail "$op's datalog holds no PASS verdict: $(cat "$log")"
  [ "$(stat -c '%U %a' "$log")" = "$op 600" ] || fail "$op's datalog is $(stat -c '%U %a' "$log")"
done
echo "test-package: $(basename "$deb") installed; $opA and $opB (plugdev, not root) ran the demo: >> PASS <<"

# ---- No account crosses into another's station ----
for pair in "$opB $opA" "$opA $opB" "$outsider $opA" "$outsider $opB"; do
  read -r intruder victim <<<"$pair"
  d=$(folder "$victim")
  refused "$intruder" "read $victim's keys" "cat '$d/keys.ini'"
  refused "$intruder" "list $victim's station folder" "ls '$d'"
  refused "$intruder" "put a dispatch tool in $victim's station" "printf '#!/bin/sh\n' > '$d/Trunvex.exe'"
  refused "$intruder" "change $victim's settings" "printf '[Trunvex]\nUseTrunvex=True\n' >> '$d/config.ini'"
  refused "$intruder" "plant a link as $victim's datalog" "ln -sf /home/$victim/notes '$d/stavlo_testlog.txt'"
  refused "$intruder" "replace $victim's settings" "mv '$d/config.ini' '$d/config.old'"
  refused "$intruder" "replace $victim's keys" "mv '$d/keys.ini' '$d/keys.old'"
  refused "$intruder" "remove $victim's configuration file" "rm '$d/conf/Config-321921400'"
done
echo "test-package: neither operator nor $outsider could read, replace or add a file in another's station"

# ---- What lands in a station folder anyway is refused by the station ----
# Root puts files of another account there, as a shared folder would have let it.
d=$(folder "$opA")
uidB=$(id -u "$opB")
printf '#!/bin/sh\n: > dispatched\n' > "$d/Trunvex.exe"
chmod 0755 "$d/Trunvex.exe"
cp "$d/config.ini" "$d/config.site"
{ cat "$d/config.site"; printf '[Trunvex]\r\nUseTrunvex=True\r\n'; } > "$d/config.ini"

# The site's own config.ini and tool, both root's: the tool runs (what makes the
# cases below fail is whose the files are, nothing else).
rm -f "$d/dispatched" "$d/stavlo_testlog.txt"
station "$opA" demo_pass.lvcf.encp MSG >/dev/null || true
[ -f "$d/dispatched" ] || fail "the site's own dispatch tool did not run"

# A dispatch tool of another account's.
rm -f "$d/dispatched"
chown "$opB" "$d/Trunvex.exe"
output=$(station "$opA" demo_pass.lvcf.encp MSG || true)
[ ! -e "$d/dispatched" ] || fail "$opA's station ran $opB's dispatch tool"
grep -q "dispatch tool $d/Trunvex.exe is refused: it belongs to user $uidB" <<<"$output" ||
  fail "$opA's station did not say why it refused the dispatch tool: $output"

# Settings of another account's, switching on the site's own tool.
chown root "$d/Trunvex.exe"
chown "$opB" "$d/config.ini"
output=$(station "$opA" demo_pass.lvcf.encp MSG || true)
[ ! -e "$d/dispatched" ] || fail "$opA's station took $opB's config.ini"
grep -q "settings file $d/config.ini is refused: it belongs to user $uidB" <<<"$output" ||
  fail "$opA's station did not say why it refused config.ini: $output"
install -o root -m 0644 "$d/config.site" "$d/config.ini"
rm -f "$d/Trunvex.exe" "$d/config.site"

# A configuration file of another account's.
chown "$opB" "$d/conf/"*
output=$(station "$opA" demo_pass.lvcf.encp MSG || true)
grep -q "configuration file $d/conf/.* is refused: it belongs to user $uidB" <<<"$output" ||
  fail "$opA's station did not say why it refused its configuration file: $output"
chown root "$d/conf/"*

# A datalog that is a link, to a file of the operator's own.
notes=/home/$opA/notes.txt
printf 'mine\n' > "$notes"
chown "$opA" "$notes"
rm -f "$d/stavlo_testlog.txt"
ln -s "$notes" "$d/stavlo_testlog.txt"
chown -h "$opB" "$d/stavlo_testlog.txt"
output=$(station "$opA" demo_pass.lvcf.encp MSG || true)
[ "$(cat "$notes")" = mine ] || fail "$opA's station wrote through the link to $notes"
grep -q "$d/stavlo_testlog.txt\": it is a symbolic link, which the station never writes through" <<<"$output" ||
  fail "$opA's station did not say why it refused the datalog: $output"
echo "test-package: $opA's station refused $opB's dispatch tool, config.ini and configuration file," \
  "and wrote through no link"

# ---- A program another account made, where both operators reach it ----
# A folder the line's operators share, as programs are handed out: anyone may
# add to it (sticky, as /tmp).
shared=$(mktemp -d /tmp/lv-shared-XXXXXX)
madeHere+=("$shared")
chmod 1777 "$shared"
runuser -u "$opB" -- cp "$demo/programs/demo_pass.lvcf.encp" "$shared/line.lvcf.encp"
rm -f "$d/stavlo_testlog.txt"
output=$(station "$opA" "$shared/line.lvcf.encp" MSG || true)
grep -q "program file $shared/line.lvcf.encp is refused: it belongs to user $uidB" <<<"$output" ||
  fail "$opA's station did not refuse $opB's program in $shared: $output"
! grep -q '>> PASS <<' "$d/stavlo_testlog.txt" 2>/dev/null || fail "$opA's station ran $opB's program: $output"
# The same program installed there by root, as the site hands programs out, runs.
install -o root -m 0644 "$demo/programs/demo_pass.lvcf.encp" "$shared/site.lvcf.encp"
rm -f "$d/stavlo_testlog.txt"
station "$opA" "$shared/site.lvcf.encp" MSG >/dev/null || true
grep -q '>> PASS <<' "$d/stavlo_testlog.txt" || fail "$opA's station did not run the site's program in $shared"
echo "test-package: $opA's station refused $opB's program in a shared folder and ran root's"

# ---- A station folder in another account's folder ----
# opB's folder, open to all, named as opA's home.
open=/home/$opB/open
runuser -u "$opB" -- mkdir -m 0777 "$open"
chmod 0777 "$open"
output=$(cd / && runuser -u "$opA" -- timeout 300 env -i PATH=/usr/bin:/bin HOME="$open" \
  XDG_RUNTIME_DIR="/home/$opA/.runtime" LUMIVANE_HID=sim QT_QPA_PLATFORM=offscreen lumivane-station demo_pass.lvcf.encp MSG 2>&1 || true)
grep -q "the folder $open on the way to the station folder $open/.local/share/lumivane-station belongs to user $uidB" <<<"$output" ||
  fail "$opA's station did not refuse a station folder in $opB's $open: $output"
[ -z "$(ls -A "$open")" ] || fail "$opA's station made $(ls -A "$open") in $opB's $open"
# A station folder left open is closed again.
chmod 0755 "$d"
station "$opA" demo_pass.lvcf.encp MSG >/dev/null || true
[ "$(stat -c '%a' "$d")" = 700 ] || fail "$opA's station left its folder $d $(stat -c '%a' "$d")"
echo "test-package: $opA's station refused a folder in $opB's and closed its own to 0700"
