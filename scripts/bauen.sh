#!/usr/bin/env bash
# Configures and builds Velkaro into build/: every target, or only the targets named
#   scripts/bauen.sh [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ziele=()
for z in "$@"; do ziele+=(--target "$z"); done
cmake --build build -j"$(nproc)" "${ziele[@]}"
