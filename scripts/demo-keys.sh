# Sourced by the scripts that make the demo's enciphered files (make-demo-config.sh,
# make-demo-production.sh): the demo keys of a keys.ini and the openssl cipher
# the station deciphers them with. Key values are never printed.

# demo_setting KEYS SECTION KEY: the value of KEY in [SECTION] of the file KEYS.
demo_setting() {
  awk -v want="$3" -v section="[$2]" '
    /^\[/ { inside = ($0 == section) ; next }
    inside && index($0, want "=") == 1 { sub(/^[^=]*=/, ""); gsub(/[ \t\r]/, ""); print; exit }
  ' "$1"
}

# demo_cipher SCRIPT KEYS SECTION: sets key and iv to [SECTION] Key and IV of KEYS,
# or names what is wrong (as SCRIPT) and fails.
demo_cipher() {
  key=$(demo_setting "$2" "$3" Key)
  iv=$(demo_setting "$2" "$3" IV)
  if [[ ! $key =~ ^[0-9A-Fa-f]{32}$ || ! $iv =~ ^[0-9A-Fa-f]{20}$ ]]; then
    echo "$1: [$3] Key (16 bytes) and IV (10 bytes) missing or malformed in $2" >&2
    return 1
  fi
}

# demo_encipher PLAIN TARGET: PLAIN under two-key Triple-DES in CBC mode with
# key and iv (the cipher takes the first 8 bytes of the 10-byte vector), written
# to TARGET whole or not at all.
demo_encipher() {
  openssl enc -des-ede-cbc -K "$key" -iv "${iv:0:16}" -in "$1" -out "$2.new"
  mv "$2.new" "$2"
}
