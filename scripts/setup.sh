#!/usr/bin/env bash
# Installs what the station needs on a fresh machine and builds it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/install-deps.sh"
"$here/build.sh"
