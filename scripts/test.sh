#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
# the whole suite, then the threaded tests again under ThreadSanitizer, then every parser of
# outside input under the fuzzer for a short while.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

# Each build's test database takes a free loopback port when it starts ("auto"), so this run,
# another build's and a local run never meet; VELSKAR_TEST_DB_PORT / VELSKAR_TSAN_DB_PORT name
# fixed ones instead.
# Warnings are errors here: our own code stays warning-free.
cmake -S . -B build -G Ninja -DVELSKAR_TESTS=ON -DVELSKAR_BENCH=ON -DVELSKAR_WERROR=ON \
  -DVELSKAR_TEST_DB_PORT="${VELSKAR_TEST_DB_PORT:-auto}"
cmake --build build -j"$jobs"
# Every test runs once: a test that fails now and then shows a fault to find, never one to retry.
ctest --test-dir build --output-on-failure -j"$jobs"

# Same sources, instrumented for data races, with a test database of its own.
cmake -S . -B build-tsan -G Ninja -DVELSKAR_TESTS=ON -DVELSKAR_SANITIZE=thread -DVELSKAR_WERROR=ON -DVELSKAR_TEST_DB_PORT="${VELSKAR_TSAN_DB_PORT:-auto}"
cmake --build build-tsan --target tsan_tests -j"$jobs"
# High mmap randomisation on newer kernels upsets the sanitizer's memory layout: run without it.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  setarch "$(uname -m)" -R ctest --test-dir build-tsan -L tsan --output-on-failure -j"$jobs"

# Each fuzz target about 30 s from its seed corpus (two at a time): a crash, hang or broken
# invariant fails the run. scripts/fuzz.sh with a longer time is the run by hand.
FUZZ_BUILD_JOBS="$jobs" FUZZ_PARALLEL=2 bash scripts/fuzz.sh 30
