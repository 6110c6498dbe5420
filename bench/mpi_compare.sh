#!/bin/sh
# Times the MPI program of two builds on one input, runs alternating (old,
# new, old, ...), and checks that they found the same codes.
#
#   sh bench/mpi_compare.sh OLD_BUILD NEW_BUILD INPUT RANKS [FLAGS...]
#
# FLAGS are the program's own (say --target 20 --min-distance 8); the whole
# INPUT is one interval.  RUNS (default 3) runs of each build.  Prints every
# wall time, the medians and the ratio old/new, and compares the master's
# Mas file and the sorted S records of the workers (the distribution of the
# codes among the workers differs from run to run); exits 1 on a
# difference.  Use the whole machine: the figure is the throughput of one
# master and RANKS - 1 workers.
set -eu
OLD=$(cd "${1:?usage: mpi_compare.sh OLD_BUILD NEW_BUILD INPUT RANKS [FLAGS...]}" && pwd)
NEW=$(cd "${2:?}" && pwd)
INPUT=$(cd "$(dirname "${3:?}")" && pwd)/$(basename "$3")
RANKS=${4:?}
shift 4
RUNS=${RUNS:-3}
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/mpi_common.sh"
. "$HERE/timing_common.sh"
WORK=$(mktemp -d /tmp/sdcodes_mpi_compare_XXXXXX)
trap 'rm -rf "$WORK"' EXIT
COUNT=$(grep -c '^?' "$INPUT")
export SDCODES_PROGRESS=0

OLD_WALLS=""
NEW_WALLS=""
R=0
while [ "$R" -lt "$RUNS" ]; do
  R=$((R + 1))
  for SIDE in old new; do
    DIR=$WORK/$SIDE
    rm -rf "$DIR" && mkdir -p "$DIR"
    if [ "$SIDE" = old ]; then BIN=$OLD; else BIN=$NEW; fi
    START=$(date +%s.%N)
    (cd "$DIR" && "$MPIRUN" $MPI_OPTIONS -np "$RANKS" "$BIN/mpi/sdcodes-mpi-d6" \
       --input "$INPUT" --interval-size "$COUNT" --print yes --dir "$DIR/" "$@" \
       < /dev/null > mpirun.out 2>&1) || { echo "mpirun failed in $DIR" >&2; tail "$DIR/mpirun.out" >&2; exit 1; }
    END=$(date +%s.%N)
    W=$(awk -v s="$START" -v e="$END" 'BEGIN { printf "%.2f", e - s }')
    echo "$SIDE run $R: $W s"
    if [ "$SIDE" = old ]; then OLD_WALLS="$OLD_WALLS $W"; else NEW_WALLS="$NEW_WALLS $W"; fi
    cat "$DIR"/cpu[1-9]*_i1S.txt | sort > "$DIR/S.sorted"
  done
done
MO=$(echo "$OLD_WALLS" | median)
MN=$(echo "$NEW_WALLS" | median)
awk -v o="$MO" -v n="$MN" -v r="$RUNS" -v c="$COUNT" -v p="$RANKS" 'BEGIN {
  printf "%d codes on %d ranks: median old %.2f s, new %.2f s over %d runs each: %.2fx\n", c, p, o, n, r, o / n }'
STATUS=0
for F in S.sorted cpu0_i1Mas.txt; do
  if cmp -s "$WORK/old/$F" "$WORK/new/$F"; then echo "  $F identical"; else echo "  $F DIFFERS"; STATUS=1; fi
done
exit "$STATUS"
