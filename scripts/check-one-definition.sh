#!/usr/bin/env bash
# Fails when a name with linkage is defined in more than one of the project's libraries: two
# programs' windows with the same global TFormMain, FormMain or WinMain would otherwise meet
# silently in a test that links both (the linker takes the first it finds).
# Usage: check-one-definition.sh <build folder>
set -euo pipefail
build=${1:?build folder}
mapfile -t libs < <(find "$build" -name 'libvk_*.a' ! -name 'libvk_test_support.a' | sort)
[ ${#libs[@]} -gt 0 ] || { echo "no libraries under $build" >&2; exit 1; }
# Strong definitions only (code, data, bss, read-only data): what a header defines inline is
# weak and legitimately repeated.
clashes=$(for lib in "${libs[@]}"; do
    nm --defined-only "$lib" 2>/dev/null | awk -v lib="$(basename "$lib")" '$2 ~ /^[TDBR]$/ && $3 !~ /^\./ {print $3 "\t" lib}'
done | sort -u | awk -F'\t' '{n[$1]++; l[$1] = l[$1] " " $2} END {for (s in n) if (n[s] > 1) print s ":" l[s]}')
if [ -n "$clashes" ]; then
    echo "Defined in more than one library:"
    echo "$clashes" | c++filt
    exit 1
fi
echo "${#libs[@]} libraries, no name defined twice"
