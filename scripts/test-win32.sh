#!/usr/bin/env bash
# Cross-compiles the Windows backend of src/platform with mingw-w64 and runs its
# tests under Wine, headless, in a private Wine prefix that lives only as long
# as this script, with the private CUPS server of scripts/with-test-cups.sh as
# Wine's printers. Installs the cross compiler, GoogleTest's sources, Wine and
# CUPS from Debian when missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/setup.sh" g++-mingw-w64-x86-64-posix googletest wine wine64 cmake ninja-build \
    cups libcups2 python3

build="$root/build-win32"
cmake -S "$root/tests/win32" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build" -j"$(nproc)" --target test_platform_win

# Wine's spooler loads libcups and takes its printers from the CUPS_SERVER it
# sees, so the prefix is made and used inside the CUPS server's lifetime.
"$root/scripts/with-test-cups.sh" bash -c '
    set -euo pipefail
    prefix=$(mktemp -d /tmp/ravelo-wine.XXXXXX)
    trap "WINEPREFIX=\"$prefix\" wineserver -k 2>/dev/null || true; rm -rf \"$prefix\"" EXIT
    export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    # No display: Wine runs console programs without one.
    unset DISPLAY
    wine "$@"' _ "$build/test_platform_win.exe" "$@"
