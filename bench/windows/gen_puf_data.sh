#!/usr/bin/env bash
# Fills puf_data with minute records for the summary-table benchmark: YEARS years (default 5,
# 2.6 million rows) ending at 2026-01-01 00:00, both sections running with varying values.
# Rows already there are kept (INSERT IGNORE on the moment's unique index), so a second run
# adds nothing. One year per statement keeps each transaction of a sane size.
#
#   bash bench/windows/gen_puf_data.sh SOCKET [YEARS]
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 SOCKET [YEARS]" >&2; exit 2; }
sock=$1
years=${2:-5}
case "$years" in ''|*[!0-9]*) echo "$0: bad year count '$years'" >&2; exit 2 ;; esac

client() { mariadb --no-defaults --socket="$sock" -u"$(id -un)" velskar "$@"; }

for ((y = years; y >= 1; y--)); do
  client -e "
    SET @start = TIMESTAMP('2026-01-01 00:00:00') - INTERVAL $y YEAR;
    SET @minutes = TIMESTAMPDIFF(MINUTE, @start, @start + INTERVAL 1 YEAR);
    INSERT IGNORE INTO puf_data
      (RecMoment, PLF1, RVF1, URFK1, URFK12_1, RGF1, TRRS1, TRRP1, TRFL1, ZRRS1, ZRRP1, ZRFL1,
       PLF2, RVF2, URFK2, URFK12_2, RGF2, TRRS2, TRRP2, TRFL2, ZRRS2, ZRRP2, ZRFL2,
       F1AR, F2AR, F1RR, F2RR, F1AFL, F2AFL, F1RFL, F2RFL)
    SELECT @start + INTERVAL seq MINUTE,
       1.3 + (seq % 17) / 100, 550 + seq % 100, 40 + seq % 20, 45 + seq % 15, 0.7 * (550 + seq % 100),
       30 + seq % 7, 12 + seq % 5, 3 + seq % 3, 80, 30, 8,
       1.25 + (seq % 13) / 100, 500 + seq % 90, 38 + seq % 20, 44 + seq % 15, 0.65 * (500 + seq % 90),
       28 + seq % 7, 11 + seq % 5, 2.5 + seq % 3, 80, 30, 8,
       1, 1, 0, 0, 1, 1, 0, 0
    FROM seq_0_to_1000000 WHERE seq < @minutes;"
done
client -N -e "SELECT COUNT(*) FROM puf_data"
