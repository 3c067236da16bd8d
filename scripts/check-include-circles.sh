#!/usr/bin/env bash
# Fails when units include each other in a circle, anywhere in the source tree. A unit is a
# header and the .cpp of the same name beside it (windows/FormMnemo.{h,cpp}); unit A depends on
# unit B when a file of A includes B's header. A circle is A depending on B while B depends on A,
# directly or through other units, in one folder or across folders.
# Every folder below the source folder is walked, except hidden ones and build trees (a folder
# holding a CMakeCache.txt). A quoted include is looked for beside the including file, then in
# each folder above it up to the source folder (tests/support/X.h as "support/X.h" from
# tests/console, platform/ui/X.h from anywhere); an include found nowhere in the tree (Qt, the
# system) is no unit of ours and is left out.
# Cost: reachability by a walk from every unit, O(units * includes) for the tree: a few hundred
# units, a few thousand includes.
# Usage: check-include-circles.sh [source folder]   (default: the folder above this script)
set -euo pipefail

src=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$src"

files=$(find . -mindepth 1 -type d \( -name '.*' -o -exec test -e '{}/CMakeCache.txt' \; \) -prune -o \
            -type f \( -name '*.h' -o -name '*.cpp' \) -print | sed 's|^\./||' | sort)
[ -n "$files" ] || { echo "no source files under $src" >&2; exit 1; }

# "file<TAB>included path" for every quoted include.
includes=$(xargs -r grep -HE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' <<<"$files" |
    sed -E 's/^([^:]*):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1\t\2/')

# "unit<TAB>included unit" for every include of one of our headers by another unit.
edges=$(awk -F'\t' '
    FNR == NR { present[$0] = 1; next }
    {
        file = $1; inc = $2
        if (inc !~ /\.h$/) next
        # Beside the file first, then each folder above it, the source folder last.
        dir = file; found = ""
        while (found == "") {
            if (dir ~ /\//) sub(/\/[^\/]*$/, "", dir); else dir = ""
            path = (dir == "" ? inc : dir "/" inc)
            if (path in present) found = path
            else if (dir == "") break
        }
        if (found == "") next
        from = file; sub(/\.(h|cpp)$/, "", from)
        to = found; sub(/\.h$/, "", to)
        if (from != to) print from "\t" to
    }' <(echo "$files") <(echo "$includes") | sort -u)

bad=$(awk -F'\t' '
    { next_[$1] = next_[$1] " " $2; unit[$1] = 1; unit[$2] = 1 }
    # Breadth-first from start; fills parent[] and returns 1 when start is reached again.
    function walk(start,    queue, head, tail, u, n, k, to, seen) {
        delete parent
        head = 1; tail = 0
        queue[++tail] = start
        while (head <= tail) {
            u = queue[head++]
            n = split(next_[u], to, " ")
            for (k = 1; k <= n; k++) {
                if (to[k] == start) { parent[start] = u; return 1 }
                if (to[k] in seen) continue
                seen[to[k]] = 1; parent[to[k]] = u; queue[++tail] = to[k]
            }
        }
        return 0
    }
    END {
        for (u in unit) {
            if (u in reported || !walk(u)) continue
            # The shortest circle through u, read back along the parents.
            path = u; v = parent[u]
            while (v != u) { path = v " -> " path; reported[v] = 1; v = parent[v] }
            reported[u] = 1
            print u " -> " path
        }
    }' <<<"$edges")

if [ -n "$bad" ]; then
    echo "Units that include each other in a circle:"
    sort <<<"$bad"
    exit 1
fi
echo "$(grep -c . <<<"$files") files, $(grep -c . <<<"$edges" || true) includes between units checked, no circle"
