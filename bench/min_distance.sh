#!/bin/sh
# Classifies the self-dual codes of dimension TARGET (length 2 TARGET) with
# minimum distance >= D from the [4,2] code, one dimension per run, and
# prints per length the time, the number of codes kept and the run's
# verdict, then sdcodes check of the last list (counts by minimum distance
# and type).
#
#   bench/min_distance.sh BUILD_DIR WORK_DIR TARGET D [RANKS]
#
# A code of dimension a is kept when its minimum distance is at least
# D - 2 (TARGET - a), the bound below which it can have no descendant of
# minimum distance D (docs/min-distance.md).  Up to the first dimension
# with a bound above 2 the console program runs unfiltered (at most to
# length 30), then sdcodes-mpi-d6 on RANKS processes (default: one per
# core) takes one step per run with --min-distance set to that bound, the
# workers' M files of one step being the input of the next.  WORK_DIR/<length>/
# keeps every step; WORK_DIR/summary.txt the figures.  Run it under nice
# on a shared machine.  CHECK_LIMIT (default 1000000) skips the check of a
# larger last list.
set -eu
BUILD_DIR=$(cd "$1" && pwd)
mkdir -p "$2"
WORK=$(cd "$2" && pwd)
TARGET=$3
D=$4
RANKS=${5:-$(nproc)}
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/mpi_common.sh"
SUMMARY=$WORK/summary.txt

bound() { echo $(( D - 2 * (TARGET - $1) )); }
say() { echo "$*" | tee -a "$SUMMARY" >&2; }
secs() { echo "$2 - $1" | bc -l | awk '{ printf "%.1f", $1 }'; }

: > "$SUMMARY"
say "codes of length $((2 * TARGET)) with d >= $D from the [4,2] code, $RANKS ranks, $(date -u +%FT%TZ)"
# The first dimension with a bound above 2, and the console run before it.
FIRST=2
while [ "$FIRST" -lt "$TARGET" ] && [ "$(bound $((FIRST + 1)))" -le 2 ]; do FIRST=$((FIRST + 1)); done
START=$FIRST
[ "$START" -gt 15 ] && START=15
DIR=$WORK/$((2 * START))
mkdir -p "$DIR"
printf '? 2 4\n1010\n0101\n' > "$DIR/4_2"
T0=$(now)
if [ "$START" -gt 2 ]; then
  "$BUILD_DIR/sdcodes-interactive-d6" --input "$DIR/4_2" --target "$START" --dir "$DIR" \
    > "$DIR/stdout.txt" 2>&1
else
  cp "$DIR/4_2" "$DIR/1M.txt"
fi
T1=$(now)
LIST=$DIR/1M.txt
say "length $((2 * START)): $(grep -c '^?' "$LIST") codes, $(secs "$T0" "$T1") s (console, unfiltered)"

A=$START
while [ "$A" -lt "$TARGET" ]; do
  A=$((A + 1))
  B=$(bound "$A")
  DIR=$WORK/$((2 * A))
  rm -rf "$DIR"
  mkdir -p "$DIR"
  COUNT=$(grep -c '^?' "$LIST")
  FILTER=""
  [ "$B" -gt 2 ] && FILTER="--min-distance $B"
  T0=$(now)
  (cd "$DIR" && "$MPIRUN" $MPI_OPTIONS -np "$RANKS" "$BUILD_DIR/mpi/sdcodes-mpi-d6" \
     --input "$LIST" --target "$A" --interval-size "$COUNT" --print yes --dir "$DIR" $FILTER \
     < /dev/null > mpirun.out 2>&1) || { echo "mpirun failed in $DIR" >&2; tail -20 "$DIR/mpirun.out" >&2; exit 1; }
  T1=$(now)
  cat "$DIR"/cpu[1-9]*_i1M.txt > "$DIR/list"
  LIST=$DIR/list
  VERDICT=$(grep '^verdict:' "$DIR/mpirun.out" | tail -1)
  KEPT="codes with d >= $B"
  [ "$B" -gt 2 ] || KEPT="codes (unfiltered)"
  say "length $((2 * A)): $(grep -c '^?' "$LIST") $KEPT from $COUNT, $(secs "$T0" "$T1") s, $VERDICT"
done

# The last list, checked independently: counts by minimum distance and type
# (not above CHECK_LIMIT codes, default 1000000: check holds them all in
# memory).
CODES=$(grep -c '^?' "$LIST")
if [ "$CODES" -gt "${CHECK_LIMIT:-1000000}" ]; then
  say "no check of the $CODES codes of length $((2 * TARGET)) (CHECK_LIMIT)"
  exit 0
fi
CHECK=$WORK/check.txt
# (the per-rank files: check takes text after an END mark for a malformed record)
"$BUILD_DIR/sdcodes" check --quiet --min-distance "$D" "$DIR"/cpu[1-9]*_i1M.txt > "$CHECK" 2>&1 || true
sed -n '/codes by minimum distance and type/,/^$/p' "$CHECK" | tee -a "$SUMMARY" >&2
grep -E '^(minimum distance|mass:|verdict)' "$CHECK" | tee -a "$SUMMARY" >&2
