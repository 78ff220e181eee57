#!/usr/bin/env bash
# Runs a command against two throw-away CUPS servers that live only as long as
# the command: CUPS_SERVER has the test queues (scripts/cups.sh), the one in
# RAVELO_TEST_CUPS_EMPTY has no printer at all. Jobs land in RAVELO_TEST_PRINT_JOBS.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

dir=$(mktemp -d /tmp/ravelo-cups.XXXXXX)
empty=$(mktemp -d /tmp/ravelo-cups-empty.XXXXXX)
port=${RAVELO_TEST_CUPS_PORT:-$((20000 + RANDOM % 20000))}
port_empty=$((port + 10))
cleanup() {
    "$root/scripts/cups.sh" stop "$dir" || true
    "$root/scripts/cups.sh" stop "$empty" || true
    rm -rf "$dir" "$empty"
}
trap cleanup EXIT
"$root/scripts/cups.sh" start "$dir" "$port"
"$root/scripts/cups.sh" start "$empty" "$port_empty" empty

export CUPS_SERVER=127.0.0.1:$port
export RAVELO_TEST_CUPS_EMPTY=127.0.0.1:$port_empty
export RAVELO_TEST_PRINT_JOBS=$dir/jobs
unset PRINTER LPDEST
"$@"
