#!/bin/sh
# Times the distance-4 classification from the complete list of self-dual
# codes of each given length (made first, untimed, by the distance-6
# program), e.g. 20 -> all [24,12,4] codes, 24 -> [28,14,4], 28 -> [32,16,4].
# Prints wall time, codes tested per second and canonical forms per second.
# Usage: bench/d4_classify.sh [build-dir] [input lengths...]  (default 20 24 28)
set -e
BUILD=${1:-build}
[ $# -gt 0 ] && shift
LENGTHS=${*:-20 24 28}
BUILD=$(cd "$BUILD" && pwd)
for X in d4 d6; do
  [ -x "$BUILD/sdcodes-interactive-$X" ] || { echo "no $BUILD/sdcodes-interactive-$X"; exit 1; }
done
for L in $LENGTHS; do
  DIR=$(mktemp -d /tmp/sdcodes_bench_d4_XXXXXX)
  printf '? 2 4\n1010\n0101\n' > "$DIR/4_2"
  (cd "$DIR" && printf '3\n%d\n1\n' $((L / 2)) | "$BUILD/sdcodes-interactive-d6" > d6.txt 2>&1)
  mkdir "$DIR/run" && mv "$DIR/1M.txt" "$DIR/run/in"
  START=$(date +%s.%N)
  (cd "$DIR/run" && printf '2\nin\n1\n' | "$BUILD/sdcodes-interactive-d4" > stdout.txt 2>&1)
  END=$(date +%s.%N)
  awk -v l="$L" -v s="$START" -v e="$END" '
    NR == 1 { codes = $1 } NR == 2 { gen = $1 } NR == 3 { forms = $1 }
    END {
      w = e - s
      printf "length %d -> %d: %d codes with d=4, wall %.2f s, tested %d (%.0f codes/s), canonical forms %d (%.0f forms/s)\n",
             l, l + 4, codes, w, gen, gen / w, forms, forms / w
    }' "$DIR/run/1R_d4.txt"
  rm -rf "$DIR"
done
