#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks optimised and runs them
# headless. Google Benchmark's lines come first, then the table of ratios.
# Arguments go to the benchmark program (e.g. --benchmark_filter=tick).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DDOTTICKER_BUILD_BENCH=ON
cmake --build build-bench -j"$(nproc)" --target dotticker-bench
QT_QPA_PLATFORM=offscreen build-bench/bench/dotticker-bench "$@"
