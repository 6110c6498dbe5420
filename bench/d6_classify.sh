#!/bin/sh
# Times the distance-6 classification from the [4,2] code up to the given
# target dimensions (default 14 15 16: lengths 28, 30, 32) with the console
# program, and prints wall time, codes tested per second and canonical forms
# per second.  Usage: bench/d6_classify.sh [build-dir] [targets...]
# RUNS=N repeats every classification N times and adds the median wall time;
# KEEP=dir keeps the M, S, R and Mas files of the last run of each target in
# dir/d6_<length>/ (for byte comparisons between two builds).
set -e
. "$(dirname "$0")/timing_common.sh"
BUILD=${1:-build}
[ $# -gt 0 ] && shift
TARGETS=${*:-14 15 16}
RUNS=${RUNS:-1}
EXE=$(cd "$BUILD" && pwd)/sdcodes-interactive-d6
[ -x "$EXE" ] || { echo "no $EXE (build target sdcodes-interactive-d6)"; exit 1; }
for T in $TARGETS; do
  WALLS=""
  R=0
  while [ "$R" -lt "$RUNS" ]; do
    R=$((R + 1))
    DIR=$(mktemp -d /tmp/sdcodes_bench_d6_XXXXXX)
    printf '? 2 4\n1010\n0101\n' > "$DIR/4_2"
    START=$(date +%s.%N)
    (cd "$DIR" && printf '3\n%d\n1\n' "$T" | "$EXE" > stdout.txt 2>&1)
    END=$(date +%s.%N)
    WALLS="$WALLS $(awk -v s="$START" -v e="$END" 'BEGIN { print e - s }')"
    # R file: code number, generated codes, canonical forms, inequivalent codes.
    awk -v t="$T" -v s="$START" -v e="$END" '
      NR == 1 { codes = $1 } NR == 2 { gen = $1 } NR == 3 { forms = $1 }
      END {
        w = e - s
        printf "length %d: %d codes, wall %.2f s, tested %d (%.0f codes/s), canonical forms %d (%.0f forms/s)\n",
               2 * t, codes, w, gen, gen / w, forms, forms / w
      }' "$DIR/1R.txt"
    AUT=$(sed -n 's/^aut sum://p' "$DIR/stdout.txt")
    MASS=$(sed -n 's/^mass without binomial://p' "$DIR/stdout.txt")
    [ "$AUT" = "$MASS" ] && echo "  mass formula closes" || echo "  MASS FORMULA DOES NOT CLOSE: $AUT vs $MASS"
    if [ -n "$KEEP" ] && [ "$R" -eq "$RUNS" ]; then
      mkdir -p "$KEEP/d6_$((2 * T))"
      cp "$DIR/1M.txt" "$DIR/1S.txt" "$DIR/1R.txt" "$DIR/1Mas.txt" "$KEEP/d6_$((2 * T))/"
    fi
    rm -rf "$DIR"
  done
  if [ "$RUNS" -gt 1 ]; then
    echo "$WALLS" | median_spread | awk -v t="$T" -v n="$RUNS" '
      { printf "length %d: median wall %.3f s over %d runs (min %.3f, max %.3f)\n", 2 * t, $1, n, $2, $3 }'
  fi
done
