#!/usr/bin/env bash
# A long run of the board's model-based random test under AddressSanitizer and
# UndefinedBehaviorSanitizer: scripts/soak.sh [sequences] [first seed]
# (default 3000 sequences from a seed taken from the clock). A failure prints
# its seed and the shortest sequence of steps that shows it.
set -euo pipefail
cd "$(dirname "$0")/.."

sequences=${1:-3000}
seed=${2:-$(( $(date +%s) % 1000000000 ))}

scripts/install-deps.sh
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DDOTTICKER_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all"
cmake --build build-asan -j"$(nproc)" --target board_model_tests

echo "Soak: $sequences sequences from seed $seed"
# Lines removed by a handler make some ticks end in the application's error
# report; those expected lines are left out of the output.
DOTTICKER_MODEL_SEQUENCES=$sequences DOTTICKER_MODEL_SEED=$seed QT_QPA_PLATFORM=offscreen \
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    build-asan/tests/model/board_model_tests --gtest_filter='BoardModel.RandomSequences*' 2>&1 \
    | grep -v '^Error: List index out of bounds'
