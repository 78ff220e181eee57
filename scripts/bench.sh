#!/usr/bin/env bash
# Builds Ravelo and times the main road against a throw-away MariaDB server,
# then times Ravelo against the floor: the same work sent by a bare C client of
# the client library (bench/floor.c). RAVELO_BENCH_REPS sets the repetitions
# of the latter (5 by default). Then every operator action over a slow link
# (a delaying proxy of the benchmark's own): round trips and times at 0 and
# 20 ms round trip, beside the floor's; RAVELO_BENCH_NET_REPS sets its
# repetitions (3 by default).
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
"$root/scripts/with-test-db.sh" "$root/build/bench/bench_rede" "$root/build/bench/floor" "${RAVELO_BENCH_NET_REPS:-3}"
