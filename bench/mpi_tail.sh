#!/bin/sh
# The tail of an MPI run: all 519492 codes of length 36 from the 731 codes of
# length 30 (three levels deep; one input code alone holds about a tenth of
# the work) through sdcodes-mpi-d6, timed for each build given, side by side.
#
#   bench/mpi_tail.sh RANKS BUILD_DIR [BUILD_DIR ...]
#
# For every build: the wall time, the count, the mass formula and the number
# of parts handed out; the sorted S records of every build must be the same.
# RUNS (default 1) repeats each run and prints the median; CPUS pins the
# runs to a taskset list.  The input list is made with the first build.
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/mpi_common.sh"
. "$HERE/timing_common.sh"
RANKS=$1
shift
RUNS=${RUNS:-1}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/sdcodes-tail-XXXXXX")
trap 'rm -rf "$WORK"' EXIT

FIRST=$(cd "$1" && pwd)
printf '? 2 4\n1010\n0101\n' > "$WORK/4_2"
(cd "$WORK" && printf '3\n15\n1\n' | "$FIRST/sdcodes-interactive-d6" > stdout.txt 2>&1)
mv "$WORK/1M.txt" "$WORK/30_all"
echo "input: $(grep -c '?' "$WORK/30_all") codes of length 30 -> length 36 on $RANKS ranks"

REFERENCE=""
for B in "$@"; do
  BUILD=$(cd "$B" && pwd)
  TIMES=""
  r=0
  while [ "$r" -lt "$RUNS" ]; do
    r=$((r + 1))
    DIR="$WORK/run"
    rm -rf "$DIR"
    mkdir "$DIR"
    write_config "$DIR" ../30_all 18 1000 1 0
    T0=$(now)
    run_mpi "$DIR" "$RANKS" "$BUILD/mpi/sdcodes-mpi-d6"
    T1=$(now)
    check_run "$DIR" 519492
    TIMES="$TIMES $(echo "$T1 - $T0" | bc -l)"
  done
  RECORDS=$(cat "$DIR"/cpu[1-9]*_i1S.txt | grep '^?' | sort | md5sum | cut -d' ' -f1)
  [ -z "$REFERENCE" ] && REFERENCE=$RECORDS
  [ "$RECORDS" = "$REFERENCE" ] || { echo "$B: the codes differ from those of $FIRST" >&2; exit 1; }
  PARTS=$(grep -c -e '-> sent a part of arr:' "$DIR/cpu0_my_console.txt" || true)
  MEDIAN=$(echo "$TIMES" | median)
  printf '%s: median %.1f s of %d run(s) (%s), %s parts handed out, mass formula closes\n' \
    "$B" "$MEDIAN" "$RUNS" "$(echo $TIMES)" "$PARTS"
done
