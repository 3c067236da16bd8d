#!/usr/bin/env bash
# Installs what is missing, builds, and runs the system locally.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
