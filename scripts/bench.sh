#!/usr/bin/env bash
# Builds Ravelo and times the main road against a throw-away MariaDB server.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
dir=$(mktemp -d /tmp/ravelo-benchdb.XXXXXX)
port=$((20000 + RANDOM % 20000))
export RAVELO_DB_PASSWORD=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
cleanup() { "$root/scripts/dbserver.sh" stop "$dir" || true; rm -rf "$dir"; }
trap cleanup EXIT
"$root/scripts/dbserver.sh" start "$dir" "$port"
RAVELO_TEST_DB_PORT=$port RAVELO_TEST_DB_PASSWORD=$RAVELO_DB_PASSWORD "$root/build/bench/bench_corte"
