#!/usr/bin/env bash
# Sets up everything, builds and runs every test; then, as CI does, fails when any
# test case was skipped (CTest counts a skipped case as passed).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/pakete.sh
bash scripts/bauen.sh
berichte="$PWD/build/gtest-berichte"
rm -rf "$berichte"
export GTEST_OUTPUT="xml:$berichte/"
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
/usr/bin/python3 ../scripts/uebersprungen.py "$berichte"
