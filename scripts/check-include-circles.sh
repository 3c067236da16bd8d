#!/usr/bin/env bash
# Fails when the units of one folder include each other in a circle. A unit is a header and the
# .cpp of the same name beside it (windows/FormMnemo.{h,cpp}); unit A depends on unit B when a file
# of A includes B's header. A circle is A depending on B while B depends on A, directly or through
# other units of the same folder. Folders below each other cannot form circles (check-layers.sh
# refuses the upward include), so only the units inside each folder of the table are walked.
# The table names every folder checked; a unit belongs to the folder that holds it directly
# (windows/client/X.h is windows/client, not windows).
# Cost: reachability by a walk from every unit, O(units * includes) per folder: a few dozen units.
# Usage: check-include-circles.sh [source folder]   (default: the folder above this script)
set -euo pipefail

folders='
windows
windows/client
console/ui
service/ui
'

src=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$src"

# "folder<TAB>unit<TAB>included unit" for every quoted include between two units of one folder.
edges=$(for f in $folders; do
        [ -d "$f" ] || continue
        find "$f" -maxdepth 1 -type f \( -name '*.h' -o -name '*.cpp' \) | sort |
            xargs -r grep -HE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
            sed -E 's/^([^:]*):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1\t\2/' |
            awk -F'\t' -v folder="$f" '{
                file = $1; inc = $2
                if (inc !~ /\//) inc = folder "/" inc        # a header beside the file
                dir = inc; sub(/\/[^\/]*$/, "", dir)
                if (dir != folder || inc !~ /\.h$/) next      # another folder, or not a header
                from = file; sub(/\.(h|cpp)$/, "", from)
                to = inc; sub(/\.h$/, "", to)
                if (from != to) print folder "\t" from "\t" to
            }'
    done | sort -u)

bad=$(awk -F'\t' '
    { if (!(($2, $3) in edge)) { edge[$2, $3] = 1; next_[$2] = next_[$2] " " $3 }; unit[$2] = 1; unit[$3] = 1 }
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
echo "$(grep -c . <<<"$edges" || true) includes between units checked, no circle"
