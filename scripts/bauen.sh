#!/usr/bin/env bash
# Configures and builds Velkaro into build/: every target, or only the targets named
#   scripts/bauen.sh [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
# VELKARO_WERROR=ON (as CI sets it) makes every compiler warning an error.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELKARO_WERROR="${VELKARO_WERROR:-OFF}" >/dev/null
ziele=()
for z in "$@"; do ziele+=(--target "$z"); done
cmake --build build -j"$(nproc)" "${ziele[@]}"
