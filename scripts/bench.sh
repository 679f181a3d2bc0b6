#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks and the demonstration
# program optimised, runs the benchmarks headless (Google Benchmark's lines,
# then the tables of ratios: the board's, the LED mapping's, a scene's frame
# against the classic show's) and then the
# demonstration program at ShowInterval 1 on a virtual X server, a headless
# sign's CPU and memory, and last a row of live signs in step on the real
# clock: how soon their frames arrive after each column begins.
# Arguments go to the benchmark program (e.g. --benchmark_filter=tick).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DDOTTICKER_BUILD_BENCH=ON
cmake --build build-bench -j"$(nproc)" --target dotticker-bench dotticker-network-bench dotticker-scene-bench \
    tickcounter dotticker-demo dotticker-sign dotticker-render
# The benchmark program runs on the offscreen platform with screens of three densities of its own.
build-bench/bench/dotticker-bench "$@"
echo
# One LED frame of a 512 × 64-dot matrix: the mapping from dots beside the sampling it replaced.
build-bench/bench/dotticker-network-bench
echo
# A frame of a four-zone scene against a tick of the one-line show on the same board.
build-bench/bench/dotticker-scene-bench
echo
bench/demo-cpu.sh build-bench
echo
bench/sign-headless.sh build-bench/sign/dotticker-sign
echo
bench/signs-in-step.py build-bench
