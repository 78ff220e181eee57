#!/usr/bin/env bash
# Builds Ravelo and runs the whole test suite against a private MariaDB server
# that lives only as long as this script.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/setup.sh"
"$root/scripts/build.sh"

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=$(mktemp -d /tmp/ravelo-xdg.XXXXXX)
chmod 700 "$XDG_RUNTIME_DIR"
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
cd "$root/build"
"$root/scripts/with-test-db.sh" "$root/scripts/with-test-cups.sh" ctest --output-on-failure -j1 "$@"
