#!/usr/bin/env bash
# Fails when a folder includes a header of a folder above it. The layers, lowest first:
#   platform/core <- platform/ui <- foundation, foundation/ui <- console, service, components
#   <- windows <- windows/client, console/ui, service/ui <- apps
# Each line of the table names a folder and every folder it may include besides itself. A file
# belongs to the longest folder of the table that holds it (console/ui/X.h is console/ui).
# The engines (foundation, console, service) build without Qt, so they see no ui folder; the
# shared windows serve the client and the console alike, so they see neither engine; each
# program's own windows see the shared ones and their own engine only.
# tools/, tests/, bench/ and fuzz/ may include anything and are not checked; no folder of the
# table may include them.
# Usage: check-layers.sh [source folder]   (default: the folder above this script)
set -euo pipefail

rules='
platform/core
platform/ui     platform/core
foundation      platform/core
foundation/ui   platform/core platform/ui foundation
console         platform/core foundation
service         platform/core foundation
components      platform/core platform/ui foundation foundation/ui
windows         platform/core platform/ui foundation foundation/ui components
windows/client  platform/core platform/ui foundation foundation/ui components windows
console/ui      platform/core platform/ui foundation foundation/ui components windows console
service/ui      platform/core platform/ui foundation foundation/ui components windows service
apps            platform/core platform/ui foundation foundation/ui components windows console service windows/client console/ui service/ui
'
unchecked='tools tests bench fuzz'

src=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$src"
folders=$(awk 'NF {print $1}' <<<"$rules")
[ -n "$folders" ] || { echo "empty rule table" >&2; exit 1; }

# Every quoted include of every source file in a folder of the table: "file<TAB>included path".
mapfile -t present < <(for f in $folders; do [ -d "$f" ] && echo "$f"; done)
includes=$(find "${present[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) | sort -u | xargs -r grep -HE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
    sed -E 's/^([^:]*):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1\t\2/')

bad=$(awk -F'\t' -v rules="$rules" -v unchecked="$unchecked" '
    BEGIN {
        n = split(rules, lines, "\n")
        for (i = 1; i <= n; i++) {
            m = split(lines[i], w, /[[:space:]]+/)
            first = 0
            for (k = 1; k <= m; k++) {
                if (w[k] == "") continue
                if (!first) { first = w[k]; folder[first] = 1; allowed[first, first] = 1; continue }
                allowed[first, w[k]] = 1
            }
        }
        split(unchecked, u, " ")
        for (k in u) outside[u[k]] = 1
    }
    # The longest folder of the table that holds path, or "" when none does.
    function layer(path,    best, f) {
        best = ""
        for (f in folder)
            if (index(path, f "/") == 1 && length(f) > length(best)) best = f
        return best
    }
    {
        file = $1; inc = $2
        from = layer(file)
        if (inc !~ /\//) next               # a header beside the file
        top = inc; sub(/\/.*/, "", top)
        if (top in outside) { print file ": includes " inc " (" top "/ is not for the programs)"; next }
        to = layer(inc)
        if (to == "") next                  # not a project folder
        if (!((from, to) in allowed)) print file ": includes " inc " (" from " may not include " to ")"
    }' <<<"$includes")

if [ -n "$bad" ]; then
    echo "Includes from a folder above:"
    echo "$bad"
    exit 1
fi
echo "$(wc -l <<<"$includes") includes checked, none from a folder above"
