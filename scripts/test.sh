#!/usr/bin/env bash
# Builds Ravelo and runs the whole test suite against a private MariaDB server
# that lives only as long as this script.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/setup.sh"
"$root/scripts/build.sh"

dir=$(mktemp -d /tmp/ravelo-testdb.XXXXXX)
port=${RAVELO_TEST_DB_PORT:-$((20000 + RANDOM % 20000))}
# A throw-away password, made anew for each run.
export RAVELO_DB_PASSWORD=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
cleanup() { "$root/scripts/dbserver.sh" stop "$dir" || true; rm -rf "$dir"; }
trap cleanup EXIT
"$root/scripts/dbserver.sh" start "$dir" "$port"

export RAVELO_TEST_DB_PORT=$port
export RAVELO_TEST_DB_PASSWORD=$RAVELO_DB_PASSWORD
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=$(mktemp -d /tmp/ravelo-xdg.XXXXXX)
chmod 700 "$XDG_RUNTIME_DIR"
cd "$root/build"
ctest --output-on-failure -j1 "$@"
