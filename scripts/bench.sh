#!/usr/bin/env bash
# Builds Ravelo and times the main road against a throw-away MariaDB server,
# then times Ravelo against the floor: the same work sent by a bare C client of
# the client library (bench/floor.c). RAVELO_BENCH_REPS sets the repetitions
# of the latter (5 by default).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
# shellcheck disable=SC2046
cc -O2 -Wall -Wextra -Werror -o "$root/build/bench/floor" "$root/bench/floor.c" \
    $(pkg-config --cflags --libs libmariadb)
"$root/scripts/with-test-db.sh" "$root/build/bench/bench_corte"
"$root/scripts/with-test-db.sh" env QT_QPA_PLATFORM=offscreen "$root/build/bench/bench_relatorio"
"$root/scripts/with-test-db.sh" "$root/build/bench/bench_faltas"
"$root/scripts/with-test-db.sh" "$root/build/bench/bench_distribuicao"
"$root/scripts/with-test-db.sh" "$root/build/bench/bench_piso" "$root/build/bench/floor" "${RAVELO_BENCH_REPS:-5}"
