#!/usr/bin/env bash
# Runs a command against a throw-away MariaDB server that lives only as long as
# the command. The command finds it through RAVELO_TEST_DB_PORT and
# RAVELO_TEST_DB_PASSWORD (a password made anew for each run).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

dir=$(mktemp -d /tmp/ravelo-testdb.XXXXXX)
port=${RAVELO_TEST_DB_PORT:-$((20000 + RANDOM % 20000))}
export RAVELO_DB_PASSWORD=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
cleanup() { "$root/scripts/dbserver.sh" stop "$dir" || true; rm -rf "$dir"; }
trap cleanup EXIT
"$root/scripts/dbserver.sh" start "$dir" "$port"

export RAVELO_TEST_DB_PORT=$port
export RAVELO_TEST_DB_DIR=$dir # lets tests restart the server
export RAVELO_TEST_DB_PASSWORD=$RAVELO_DB_PASSWORD
"$@"
