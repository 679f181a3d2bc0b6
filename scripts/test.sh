#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOTTICKER_BUILD_DOCS=ON
cmake --build build -j"$(nproc)"
# Under two minutes of fuzzing under AddressSanitizer and UndefinedBehaviorSanitizer (clang): the
# JPEG decoder 40 seconds, the fleet's sign state reader 25, the LED monitor's packet readers 25,
# the scene reader 20.
fuzz/run.sh 40 25 25 20
ctest --test-dir build --output-on-failure -j"$(nproc)"

# Every unit and widget suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer, leak
# detection on. Any report fails the run, also one from a process whose exit status a test ignores.
# Not here: the end-to-end tests on a virtual X server (the demo's and the sign's windows, where
# the X platform's D-Bus library leaks by itself), the installed-package and Debian package
# checks, which build another project against the installed libraries, and the static build,
# a build of its own without the sanitizers.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DDOTTICKER_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all"
cmake --build build-asan -j"$(nproc)"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j"$(nproc)" \
        --test-output-size-passed 10000000 --test-output-size-failed 10000000 \
        -E '^(demo_end_to_end|sign_fullscreen|sign_window|installed_package_consumer|debian_package|static_build|quick_item_on_opengl|quick_dots_on_opengl_at_ratio_[12])$'
if grep -E 'ERROR: (Address|Leak)Sanitizer|runtime error:' build-asan/Testing/Temporary/LastTest.log; then
    echo "A sanitizer reported an error (build-asan/Testing/Temporary/LastTest.log)." >&2
    exit 1
fi
