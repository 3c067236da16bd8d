#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
# the whole suite, then the threaded tests again under ThreadSanitizer, then every parser of
# outside input under the fuzzer for a short while.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja -DVELSKAR_TESTS=ON -DVELSKAR_BENCH=ON \
  -DVELSKAR_TEST_DB_PORT="${VELSKAR_TEST_DB_PORT:-33306}"
cmake --build build -j"$jobs"
# A test that fails runs once more; its failed run is still printed in full. (One failure seen here
# in many runs, service_window, could not be reproduced; a second failure fails the run.)
ctest --test-dir build --output-on-failure --repeat until-pass:2 -j"$jobs"

# Same sources, instrumented for data races; its own database port so both builds can coexist.
cmake -S . -B build-tsan -G Ninja -DVELSKAR_TESTS=ON -DVELSKAR_SANITIZE=thread -DVELSKAR_TEST_DB_PORT="${VELSKAR_TSAN_DB_PORT:-33307}"
cmake --build build-tsan --target tsan_tests -j"$jobs"
# High mmap randomisation on newer kernels upsets the sanitizer's memory layout: run without it.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  setarch "$(uname -m)" -R ctest --test-dir build-tsan -L tsan --output-on-failure -j"$jobs"

# Each fuzz target about 30 s from its seed corpus (two at a time): a crash, hang or broken
# invariant fails the run. scripts/fuzz.sh with a longer time is the run by hand.
FUZZ_BUILD_JOBS="$jobs" FUZZ_PARALLEL=2 bash scripts/fuzz.sh 30
