#!/usr/bin/env bash
# Configures and builds Ravelo into build/ (warnings are errors, as in CI).
# Installs what the build needs first, so it also runs alone on a new machine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAVELO_WERROR=ON >/dev/null
cmake --build "$root/build" -j"$(nproc)"
