#!/bin/sh
# The whole classification of the binary self-dual codes of length 38
# (38682183 codes) from the list of length 36, through sdcodes-mpi-d6 on all
# cores, without matrices (the S files hold one line per code, about
# 0.6 GB together); the count and the mass formula are checked at the end.
#
#   bench/length38.sh [BUILD_DIR] [WORK_DIR]
#
# WORK_DIR (default /tmp/sdcodes-length38) keeps the list 36_all (made
# first by bench/make_length36.sh when it is absent) and the files of the
# run in run38/.  RANKS (default: the number of cores) sets the number of
# processes, one of them the master; CPUS pins the run to a taskset list.
# MATRICES=1 keeps the matrices: the M files (about 30 GB of text) are then
# written zstd-compressed (cpu<r>_i1M.txt.zst, a few GB), ready for
# bench/check_length38.sh; COMPRESS=0 writes them as plain text.
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD_DIR=$(cd "${1:-build}" && pwd)
WORK=${2:-/tmp/sdcodes-length38}
RANKS=${RANKS:-$(nproc)}
PROGRAM=$BUILD_DIR/mpi/sdcodes-mpi-d6
[ -x "$PROGRAM" ] || { echo "no $PROGRAM (build the target sdcodes-mpi-d6)" >&2; exit 1; }
. "$HERE/mpi_common.sh"

mkdir -p "$WORK"
WORK=$(cd "$WORK" && pwd)
"$HERE/make_length36.sh" "$BUILD_DIR" "$WORK/36_all" "$RANKS"

RUN=$WORK/run38
rm -rf "$RUN"
mkdir "$RUN"
MATRICES=${MATRICES:-0}
write_config "$RUN" ../36_all 19 1000000 1 "$MATRICES"
FLAGS=""
[ "$MATRICES" = 1 ] && [ "${COMPRESS:-1}" = 1 ] && FLAGS="--compress"
echo "length 36 -> 38 on $RANKS ranks, started $(date -u +%H:%M:%S) UTC" >&2
T0=$(now)
if [ -n "$FLAGS" ]; then
  (cd "$RUN" && ${CPUS:+taskset -c "$CPUS"} "$MPIRUN" $MPI_OPTIONS -np "$RANKS" "$PROGRAM" $FLAGS \
     < /dev/null > mpirun.out 2>&1) ||
    { echo "mpirun failed in $RUN:" >&2; tail -20 "$RUN/mpirun.out" >&2; exit 1; }
else
  run_mpi "$RUN" "$RANKS" "$PROGRAM"
fi
T1=$(now)
check_run "$RUN" 38682183
printf 'length 38: %s codes in %.0f s on %d ranks; the mass formula closes\n' \
  "$CODES" "$(echo "$T1 - $T0" | bc -l)" "$RANKS"
