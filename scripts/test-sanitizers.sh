#!/usr/bin/env bash
# Builds Ravelo with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ and runs the whole suite there against a throw-away MariaDB server.
# A use-after-free, a buffer overrun or undefined behaviour fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/setup.sh"

# Leak reports are off: the Qt platform plugins and the MariaDB client library
# keep process-lifetime allocations that LeakSanitizer would report at exit.
# Set before the build too: test discovery runs the instrumented binaries.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen

cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
      -DRAVELO_WERROR=ON -DRAVELO_SANITIZE=ON >/dev/null
# The instrumented build is heavy: two jobs at most.
cmake --build "$root/build-asan" -j2
export XDG_RUNTIME_DIR=$(mktemp -d /tmp/ravelo-xdg.XXXXXX)
chmod 700 "$XDG_RUNTIME_DIR"
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
cd "$root/build-asan"
"$root/scripts/with-test-db.sh" "$root/scripts/with-test-cups.sh" ctest --output-on-failure -j1 --timeout 600 "$@"
