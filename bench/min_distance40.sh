#!/bin/sh
# All self-dual [40,20,8] codes from the [4,2] code on this machine, or an
# estimate from a sample of the last step.
#
#   bench/min_distance40.sh BUILD_DIR WORK_DIR [EVERY] [RANKS] [FULL_RUN_DIR]
#
# The bounds of a run to length 40 with D = 8 are those of a run to length
# 38 with D = 6 up to length 38, so bench/min_distance.sh 19 6 makes the
# codes of length 38 with d >= 6 (checked against the codes without words of
# weight 2 and 4 of a full length-38 run in FULL_RUN_DIR, when given: the
# same sorted S records).  The last step, 38 -> 40 with --min-distance 8,
# then runs on every EVERY-th of them (default 1: all); with EVERY > 1 the
# counts and the time are scaled up by EVERY as an estimate.  The list of
# length 40 is then checked by `sdcodes check` (CHECK_LIST=0: not), and
# with SAME_AS=DIR its sorted S records are compared with those of the
# length-40 folder DIR of an earlier run (a speed change must find the very
# same codes; exit 1 when they differ).  Literature
# figures for a cross-check only: 16,470 codes of Type II and 10,200,655 of
# Type I.
set -eu
BUILD_DIR=$(cd "$1" && pwd)
mkdir -p "$2"
WORK=$(cd "$2" && pwd)
EVERY=${3:-1}
RANKS=${4:-$(nproc)}
FULL=${5:-}
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/mpi_common.sh"
SUMMARY=$WORK/summary.txt
say() { echo "$*" | tee -a "$SUMMARY" >&2; }
secs() { echo "$2 - $1" | bc -l | awk '{ printf "%.1f", $1 }'; }

[ -s "$WORK/38/list" ] || CHECK_LIMIT=100000 sh "$HERE/min_distance.sh" "$BUILD_DIR" "$WORK" 19 6 "$RANKS"
if [ -n "$FULL" ]; then
  cat "$WORK"/38/cpu[1-9]*_i1S.txt | awk '$1 == "?"' | sort > "$WORK/d6_filtered.txt"
  cat "$FULL"/cpu[1-9]*_i1S.txt | awk '$1 == "?" && $2 == 0 && $3 == 0' | sort > "$WORK/d6_full.txt"
  if cmp -s "$WORK/d6_filtered.txt" "$WORK/d6_full.txt"; then
    say "length 38, d >= 6: the sorted S records agree with the full run ($(wc -l < "$WORK/d6_full.txt") codes)"
  else
    say "length 38, d >= 6: the sorted S records differ from the full run"
    exit 1
  fi
fi

DIR=$WORK/40
rm -rf "$DIR"
mkdir -p "$DIR"
awk -v every="$EVERY" '/^\?/ { r++ } r % every == 1 || every == 1 { print }' "$WORK/38/list" > "$DIR/input"
COUNT=$(grep -c '^?' "$DIR/input")
T0=$(now)
(cd "$DIR" && "$MPIRUN" $MPI_OPTIONS -np "$RANKS" "$BUILD_DIR/mpi/sdcodes-mpi-d6" \
   --input "$DIR/input" --target 20 --interval-size "$COUNT" --print yes --dir "$DIR" \
   --min-distance 8 < /dev/null > mpirun.out 2>&1) || { echo "mpirun failed in $DIR" >&2; exit 1; }
T1=$(now)
CODES=$(cat "$DIR"/cpu[1-9]*_i1S.txt | grep -c '^?')
say "length 40: $CODES codes with d >= 8 from $COUNT codes of length 38 (every $EVERY-th), $(secs "$T0" "$T1") s on $RANKS ranks"
if [ -n "${SAME_AS:-}" ]; then
  cat "$DIR"/cpu[1-9]*_i1S.txt | awk '$1 == "?"' | sort > "$WORK/S40.sorted"
  cat "$SAME_AS"/cpu[1-9]*_i1S.txt | awk '$1 == "?"' | sort > "$WORK/S40.earlier"
  if cmp -s "$WORK/S40.sorted" "$WORK/S40.earlier"; then
    say "length 40: the sorted S records equal those of $SAME_AS"
  else
    say "length 40: the sorted S records differ from those of $SAME_AS"
    exit 1
  fi
fi
if [ "${CHECK_LIST:-1}" != 0 ]; then
  "$BUILD_DIR/sdcodes" check --quiet --min-distance 8 "$DIR"/cpu[1-9]*_i1M.txt > "$DIR/check.txt" 2>&1 || true
  sed -n '/codes by minimum distance and type/,/^$/p' "$DIR/check.txt" | tee -a "$SUMMARY" >&2
  grep '^verdict' "$DIR/check.txt" | tee -a "$SUMMARY" >&2
fi
if [ "$EVERY" -gt 1 ]; then
  say "estimate for all of them: $(( CODES * EVERY )) codes, $(echo "($T1 - $T0) * $EVERY" | bc -l | awk '{ printf "%.0f", $1 }') s on $RANKS ranks"
fi
