#!/bin/sh
# All self-dual codes of length 38 with minimum distance >= 8 from the [4,2]
# code (bench/min_distance.sh), checked against the d = 8 part of a full
# length-38 run: the same number of codes and the same sorted S records
# (weight counts and |Aut|).
#
#   bench/min_distance38.sh BUILD_DIR WORK_DIR [FULL_RUN_DIR] [RANKS]
#
# FULL_RUN_DIR holds the per-rank S files cpu<r>_i1S.txt of a complete
# length-38 run (bench/length38.sh); without it only the filtered run is
# made.  There are 2744 such codes.
set -eu
BUILD_DIR=$1
WORK=$2
FULL=${3:-}
RANKS=${4:-$(nproc)}
HERE=$(cd "$(dirname "$0")" && pwd)
sh "$HERE/min_distance.sh" "$BUILD_DIR" "$WORK" 19 8 "$RANKS"
# The S records of the codes without words of weight 2, 4 or 6.
cat "$WORK"/38/cpu[1-9]*_i1S.txt | awk '$1 == "?"' | sort > "$WORK/d8_filtered.txt"
echo "filtered run: $(wc -l < "$WORK/d8_filtered.txt") codes of length 38 with d >= 8" | tee -a "$WORK/summary.txt" >&2
[ -n "$FULL" ] || exit 0
cat "$FULL"/cpu[1-9]*_i1S.txt | awk '$1 == "?" && $2 == 0 && $3 == 0 && $4 == 0' | sort > "$WORK/d8_full.txt"
echo "full run: $(wc -l < "$WORK/d8_full.txt") codes of length 38 with d = 8" | tee -a "$WORK/summary.txt" >&2
if cmp -s "$WORK/d8_filtered.txt" "$WORK/d8_full.txt"; then
  echo "the sorted S records agree" | tee -a "$WORK/summary.txt" >&2
else
  echo "the sorted S records differ" | tee -a "$WORK/summary.txt" >&2
  exit 1
fi
