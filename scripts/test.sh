#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
# A minute of fuzzing the JPEG decoder under AddressSanitizer and UndefinedBehaviorSanitizer (clang).
fuzz/run.sh 60
ctest --test-dir build --output-on-failure -j"$(nproc)"
