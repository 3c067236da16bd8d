#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the local run need, when missing.
#   bash scripts/install-deps.sh       the build and the tests
#   bash scripts/install-deps.sh run   also what only the local run needs (the locale sources,
#                                      to run the programs in the operators' ru_RU.UTF-8)
set -euo pipefail
pkgs=(cmake ninja-build g++ pkg-config git
      qt6-base-dev libmariadb-dev libssl-dev mariadb-server mariadb-client libsodium-dev
      fonts-liberation2 fonts-dejavu-core qt6-translations-l10n
      libgtest-dev libgmock-dev libbenchmark-dev
      xvfb xauth xdotool openbox
      clang libclang-rt-14-dev)
if [ "${1:-}" = run ]; then pkgs+=(locales); fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
# The packaged server would start its own instance; ours run privately on their own ports.
