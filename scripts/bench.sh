#!/usr/bin/env bash
# Builds Ravelo and times the main road against a throw-away MariaDB server.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
"$root/scripts/with-test-db.sh" "$root/build/bench/bench_corte"
"$root/scripts/with-test-db.sh" env QT_QPA_PLATFORM=offscreen "$root/build/bench/bench_relatorio"
"$root/scripts/with-test-db.sh" "$root/build/bench/bench_faltas"
