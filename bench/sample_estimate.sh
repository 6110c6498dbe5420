#!/bin/sh
# Predicts what one classification step will find and cost, from a
# stratified random sample of its input list: `sdcodes estimate`, which
# runs every sampled code alone in the console program and prints the
# number of codes at the target (by minimum distance and type), the mass,
# the CPU time (total and on P cores) and the bytes, each with its 95 %
# interval, and the exact values where the mass formulas give them.
#
#   bench/sample_estimate.sh BUILD_DIR LIST TARGET [SAMPLE]
#
# DISTANCE (default 6) picks the program (4: TARGET must be the list's
# dimension + 2), SEED (default 1) the sample, JOBS (default: the usable
# CPUs) the runs side by side, P (default: the usable CPUs) the cores the
# wall time is given for; CENSUS=1 estimates every code of the list's
# length + 4 instead (TARGET is then ignored).  Runs under nice 19.
set -eu
BUILD_DIR=$(cd "$1" && pwd)
LIST=$2
TARGET=$3
SAMPLE=${4:-1000}
TOOL=$BUILD_DIR/sdcodes
[ -x "$TOOL" ] || { echo "no $TOOL" >&2; exit 1; }
set -- --input "$LIST" --sample "$SAMPLE" --seed "${SEED:-1}"
[ -n "${JOBS:-}" ] && set -- "$@" --jobs "$JOBS"
[ -n "${P:-}" ] && set -- "$@" --cores "$P"
if [ -n "${CENSUS:-}" ]; then
  exec nice -n 19 "$TOOL" estimate --census "$@"
elif [ "${DISTANCE:-6}" = 4 ]; then
  exec nice -n 19 "$TOOL" estimate --distance 4 "$@"
else
  exec nice -n 19 "$TOOL" estimate --distance 6 --target "$TARGET" "$@"
fi
