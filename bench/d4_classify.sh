#!/bin/sh
# Times the distance-4 classification from the complete list of self-dual
# codes of each given length (made first, untimed, by the distance-6
# program), e.g. 20 -> all [24,12,4] codes, 24 -> [28,14,4], 28 -> [32,16,4].
# Prints wall time, codes tested per second and canonical forms per second.
# Usage: bench/d4_classify.sh [build-dir] [input lengths...]  (default 20 24 28)
# RUNS=N repeats every distance-4 run N times and adds the median wall time;
# KEEP=dir keeps the M, S, R and Mas files of the last run of each length in
# dir/d4_<input length>/ (for byte comparisons between two builds).
set -e
. "$(dirname "$0")/timing_common.sh"
BUILD=${1:-build}
[ $# -gt 0 ] && shift
LENGTHS=${*:-20 24 28}
RUNS=${RUNS:-1}
BUILD=$(cd "$BUILD" && pwd)
for X in d4 d6; do
  [ -x "$BUILD/sdcodes-interactive-$X" ] || { echo "no $BUILD/sdcodes-interactive-$X"; exit 1; }
done
for L in $LENGTHS; do
  DIR=$(mktemp -d /tmp/sdcodes_bench_d4_XXXXXX)
  printf '? 2 4\n1010\n0101\n' > "$DIR/4_2"
  (cd "$DIR" && printf '3\n%d\n1\n' $((L / 2)) | "$BUILD/sdcodes-interactive-d6" > d6.txt 2>&1)
  mv "$DIR/1M.txt" "$DIR/in"
  WALLS=""
  R=0
  while [ "$R" -lt "$RUNS" ]; do
    R=$((R + 1))
    rm -rf "$DIR/run" && mkdir "$DIR/run" && cp "$DIR/in" "$DIR/run/in"
    START=$(date +%s.%N)
    (cd "$DIR/run" && printf '2\nin\n1\n' | "$BUILD/sdcodes-interactive-d4" > stdout.txt 2>&1)
    END=$(date +%s.%N)
    WALLS="$WALLS $(awk -v s="$START" -v e="$END" 'BEGIN { print e - s }')"
    awk -v l="$L" -v s="$START" -v e="$END" '
      NR == 1 { codes = $1 } NR == 2 { gen = $1 } NR == 3 { forms = $1 }
      END {
        w = e - s
        printf "length %d -> %d: %d codes with d=4, wall %.2f s, tested %d (%.0f codes/s), canonical forms %d (%.0f forms/s)\n",
               l, l + 4, codes, w, gen, gen / w, forms, forms / w
      }' "$DIR/run/1R_d4.txt"
  done
  if [ -n "$KEEP" ]; then
    mkdir -p "$KEEP/d4_$L"
    (cd "$DIR/run" && cp $(ls | grep -v -e '^in$' -e '^stdout.txt$' -e '^rr') "$KEEP/d4_$L/")
  fi
  if [ "$RUNS" -gt 1 ]; then
    echo "$WALLS" | median_spread | awk -v l="$L" -v n="$RUNS" '
      { printf "length %d -> %d: median wall %.3f s over %d runs (min %.3f, max %.3f)\n", l, l + 4, $1, n, $2, $3 }'
  fi
  rm -rf "$DIR"
done
