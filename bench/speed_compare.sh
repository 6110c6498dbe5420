#!/bin/sh
# Times two builds side by side on the same pinned core and checks that they
# write the same files: d6 from the [4,2] code to a target dimension, and d4
# from the complete list of one length.  The runs alternate (old, new, old,
# new, ...) so that a change of the machine's load hits both builds alike.
#
#   sh bench/speed_compare.sh OLD_BUILD NEW_BUILD [CORE]
#
# RUNS (default 5) runs of each build per job; D6_TARGET (default 17: length
# 34) and D4_LENGTH (default 28: all codes of length 28 -> length 32) choose
# the jobs, an empty value skips one.  SAMPLE_EVERY=N adds a third job: every
# N-th code of the d6 job's list (from the old build's last run) extended by
# one step, e.g. N = 80 with the default target: 302 codes of length 34 ->
# 36.  Prints every wall time, the medians and the ratio old/new, and
# compares the M, S, R and Mas files of the last runs with cmp (a difference
# is reported, and the script exits 1 at the end).  LAST_STEP_SAMPLE=FILE adds
# the last step of the [40,20,8] classification: the codes of length 38 in
# FILE (e.g. every 35,000-th of the 10,698,709 with d >= 6 that
# bench/min_distance40.sh makes) extended to length 40 with
# --min-distance 8.
set -e
OLD=$(cd "${1:?usage: speed_compare.sh OLD_BUILD NEW_BUILD [CORE]}" && pwd)
NEW=$(cd "${2:?usage: speed_compare.sh OLD_BUILD NEW_BUILD [CORE]}" && pwd)
CORE=${3:-0}
RUNS=${RUNS:-5}
D6_TARGET=${D6_TARGET-17}
D4_LENGTH=${D4_LENGTH-28}
export SDCODES_PROGRESS=0
WORK=$(mktemp -d /tmp/sdcodes_compare_XXXXXX)
trap 'rm -rf "$WORK"' EXIT
STATUS=0

. "$(dirname "$0")/timing_common.sh"

# timed DIR COMMAND...: runs COMMAND in DIR pinned to CORE, prints the wall
# time in seconds.
timed() {
  DIR=$1
  shift
  START=$(date +%s.%N)
  (cd "$DIR" && taskset -c "$CORE" "$@" > stdout.txt 2>&1)
  END=$(date +%s.%N)
  awk -v s="$START" -v e="$END" 'BEGIN { printf "%.3f\n", e - s }'
}

# same_files DIR_A DIR_B NAMES...: cmp of each named file.
same_files() {
  A=$1
  B=$2
  shift 2
  for F in "$@"; do
    if cmp -s "$A/$F" "$B/$F"; then
      echo "  $F identical"
    else
      echo "  $F DIFFERS"
      STATUS=1
    fi
  done
}

# compare JOB SETUP_INPUT KEYS PROGRAM FILES...: RUNS alternating runs of
# both builds of PROGRAM, fed KEYS on standard input; KEYS that begin with
# "--" are the program's flags instead (standard input empty).
compare() {
  JOB=$1
  INPUT=$2
  KEYS=$3
  PROGRAM=$4
  shift 4
  OLD_WALLS=""
  NEW_WALLS=""
  R=0
  while [ "$R" -lt "$RUNS" ]; do
    R=$((R + 1))
    for SIDE in old new; do
      DIR="$WORK/$JOB-$SIDE"
      rm -rf "$DIR" && mkdir -p "$DIR" && cp "$INPUT" "$DIR/"
      if [ "$SIDE" = old ]; then EXE="$OLD/$PROGRAM"; else EXE="$NEW/$PROGRAM"; fi
      case "$KEYS" in
        --*) W=$(timed "$DIR" "$EXE" $KEYS < /dev/null) ;;
        *) W=$(printf "$KEYS" | timed "$DIR" "$EXE") ;;
      esac
      echo "$JOB $SIDE run $R: $W s"
      if [ "$SIDE" = old ]; then OLD_WALLS="$OLD_WALLS $W"; else NEW_WALLS="$NEW_WALLS $W"; fi
    done
  done
  MO=$(echo "$OLD_WALLS" | median)
  MN=$(echo "$NEW_WALLS" | median)
  awk -v j="$JOB" -v o="$MO" -v n="$MN" -v r="$RUNS" 'BEGIN {
    printf "%s: median old %.3f s, new %.3f s over %d runs each: %.2fx\n", j, o, n, r, o / n }'
  same_files "$WORK/$JOB-old" "$WORK/$JOB-new" "$@"
}

printf '? 2 4\n1010\n0101\n' > "$WORK/4_2"
if [ -n "$D6_TARGET" ]; then
  compare "d6-to-length-$((2 * D6_TARGET))" "$WORK/4_2" "3\n$D6_TARGET\n1\n" \
    sdcodes-interactive-d6 1M.txt 1S.txt 1R.txt 1Mas.txt
fi
if [ -n "$D6_TARGET" ] && [ -n "${SAMPLE_EVERY:-}" ]; then
  # An M record starts with its "?" line; records 1, N + 1, 2N + 1, ... kept.
  awk -v every="$SAMPLE_EVERY" '/^\?/ { i++ } (i - 1) % every == 0' \
    "$WORK/d6-to-length-$((2 * D6_TARGET))-old/1M.txt" > "$WORK/sample"
  compare "every-$SAMPLE_EVERY-th-of-length-$((2 * D6_TARGET))-to-$((2 * D6_TARGET + 2))" \
    "$WORK/sample" "2\nsample\n3\n$((D6_TARGET + 1))\n1\n" \
    sdcodes-interactive-d6 1M.txt 1S.txt 1R.txt 1Mas.txt
fi
if [ -n "${LAST_STEP_SAMPLE:-}" ]; then
  cp "$LAST_STEP_SAMPLE" "$WORK/length38"
  COUNT=$(grep -c '^?' "$WORK/length38")
  compare "last-step-of-40-20-8-from-$COUNT-codes" "$WORK/length38" \
    "--input length38 --target 20 --min-distance 8 --interval-size $COUNT --dir ./" \
    sdcodes-interactive-d6 1M.txt 1S.txt 1R.txt 1Mas.txt
fi
if [ -n "$D4_LENGTH" ]; then
  # The input list is made once, untimed, by the old build's d6 program.
  mkdir -p "$WORK/list"
  cp "$WORK/4_2" "$WORK/list/"
  (cd "$WORK/list" && printf '3\n%d\n1\n' $((D4_LENGTH / 2)) | "$OLD/sdcodes-interactive-d6" > stdout.txt 2>&1)
  mv "$WORK/list/1M.txt" "$WORK/in"
  compare "d4-from-length-$D4_LENGTH" "$WORK/in" '2\nin\n1\n' \
    sdcodes-interactive-d4 1M_d4.txt 1S_d4.txt 1R_d4.txt 1Mas_d4.txt
fi
exit "$STATUS"
