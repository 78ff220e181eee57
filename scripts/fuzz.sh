#!/usr/bin/env bash
# Builds the fuzz target over saved reports (clang, libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) into build-fuzz/ and runs it for a bounded time.
#   fuzz.sh [SECONDS]      default 60
# Inputs that crash, hang or break a check land in build-fuzz/achados/; keep
# them in tests/report/relatorios/, which the suite opens on every run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
segundos=${1:-60}

"$root/scripts/setup.sh" clang-14 libclang-rt-14-dev

export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen

out="$root/build-fuzz"
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
      -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DRAVELO_FUZZ=ON -DRAVELO_WERROR=ON >/dev/null
cmake --build "$out" --target fuzz_relatorio -j2

mkdir -p "$out/corpus" "$out/achados"
# The corpus grows in build-fuzz/corpus; the seeds and the kept inputs are read only.
"$out/tests/fuzz/fuzz_relatorio" -max_total_time="$segundos" -timeout=10 -rss_limit_mb=2048 \
    -max_len=16384 -detect_leaks=0 -print_final_stats=1 \
    -dict="$root/tests/fuzz/relatorio.dict" -artifact_prefix="$out/achados/" \
    "$out/corpus" "$root/tests/fuzz/sementes" "$root/tests/report/relatorios"
