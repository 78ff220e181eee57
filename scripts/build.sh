#!/usr/bin/env bash
# Configures and builds Ravelo into build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${RAVELO_CMAKE_ARGS:-} >/dev/null
cmake --build "$root/build" -j"$(nproc)"
