#!/usr/bin/env bash
# Installs what is missing and builds the three programs and the module simulator into build/bin.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DVELSKAR_TESTS=OFF
cmake --build build -j"$(nproc)"
