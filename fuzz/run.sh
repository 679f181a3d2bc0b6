#!/usr/bin/env bash
# Builds the fuzzers into ./build-fuzz and fuzzes each for a bounded time: the JPEG decoder (default
# 60 seconds, or the first argument), the fleet's sign state reader (default 30 seconds, or the
# second argument), the LED monitor's packet readers and frame assembler (default 30 seconds, or
# the third argument) and the scene reader with the inline markup (default 30 seconds, or the fourth
# argument). Seeds: the decorative picture and the decoder's test fixtures, fuzz/state-seeds,
# fuzz/monitor-seeds, and the scene examples with fuzz/scene-seeds. Fails on any crash; the crashing input is left in build-fuzz/ as crash-<hash>.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
cmake -S fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-fuzz -j"$(nproc)"

# New inputs go to the first corpus directory only; the seed directories are read, never written.
# The fuzzer's running commentary goes to build-fuzz/fuzz.log; its report is shown when it fails.
mkdir -p build-fuzz/corpus
echo "Fuzzing the JPEG decoder for $seconds seconds."
if ! build-fuzz/jpeg_decoder_fuzz -max_total_time="$seconds" -rss_limit_mb=512 -timeout=10 \
        -artifact_prefix=build-fuzz/ -print_final_stats=1 \
        build-fuzz/corpus app/assets tests/jpeg/data >build-fuzz/fuzz.log 2>&1; then
    tail -n 60 build-fuzz/fuzz.log >&2
    echo "The fuzzer found a failure; its input is in build-fuzz/ (crash-*, leak-*, timeout-* or oom-*)." >&2
    exit 1
fi
grep -E '^(Done|stat::)' build-fuzz/fuzz.log

# The fleet's JSON reader of sign states and alerts; seeds: fuzz/state-seeds.
state_seconds=${2:-30}
mkdir -p build-fuzz/state-corpus
echo "Fuzzing the sign state reader for $state_seconds seconds."
if ! build-fuzz/sign_state_fuzz -max_total_time="$state_seconds" -rss_limit_mb=1024 -timeout=10 \
        -artifact_prefix=build-fuzz/ -print_final_stats=1 \
        build-fuzz/state-corpus fuzz/state-seeds >build-fuzz/state-fuzz.log 2>&1; then
    tail -n 60 build-fuzz/state-fuzz.log >&2
    echo "The fuzzer found a failure; its input is in build-fuzz/ (crash-*, leak-*, timeout-* or oom-*)." >&2
    exit 1
fi
grep -E '^(Done|stat::)' build-fuzz/state-fuzz.log

# The LED monitor's readers of E1.31, Art-Net and DDP datagrams and its frame assembler; seeds:
# fuzz/monitor-seeds (a matrix and a stream of datagrams, see MonitorPacketFuzz.cpp).
packet_seconds=${3:-30}
mkdir -p build-fuzz/monitor-corpus
echo "Fuzzing the LED monitor's packet readers for $packet_seconds seconds."
if ! build-fuzz/monitor_packet_fuzz -max_total_time="$packet_seconds" -rss_limit_mb=1024 -timeout=10 \
        -artifact_prefix=build-fuzz/ -print_final_stats=1 \
        build-fuzz/monitor-corpus fuzz/monitor-seeds >build-fuzz/monitor-fuzz.log 2>&1; then
    tail -n 60 build-fuzz/monitor-fuzz.log >&2
    echo "The fuzzer found a failure; its input is in build-fuzz/ (crash-*, leak-*, timeout-* or oom-*)." >&2
    exit 1
fi
grep -E '^(Done|stat::)' build-fuzz/monitor-fuzz.log

# The scene reader, its writer and the inline markup; seeds: the scene examples and fuzz/scene-seeds.
scene_seconds=${4:-30}
mkdir -p build-fuzz/scene-corpus
echo "Fuzzing the scene reader for $scene_seconds seconds."
if ! build-fuzz/scene_reader_fuzz -max_total_time="$scene_seconds" -rss_limit_mb=1024 -timeout=10 \
        -artifact_prefix=build-fuzz/ -print_final_stats=1 \
        build-fuzz/scene-corpus examples/scenes fuzz/scene-seeds >build-fuzz/scene-fuzz.log 2>&1; then
    tail -n 60 build-fuzz/scene-fuzz.log >&2
    echo "The fuzzer found a failure; its input is in build-fuzz/ (crash-*, leak-*, timeout-* or oom-*)." >&2
    exit 1
fi
grep -E '^(Done|stat::)' build-fuzz/scene-fuzz.log
