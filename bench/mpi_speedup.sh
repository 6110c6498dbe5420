#!/bin/sh
# Speed-up of the MPI program over one worker.
#
#   bench/mpi_speedup.sh [BUILD_DIR] [START_DIMENSION] [TARGET_DIMENSION]
#
# Classifies the binary self-dual codes of length 2*TARGET_DIMENSION with
# sdcodes-mpi-d6: a first run (one worker) builds every code of length
# 2*START_DIMENSION from the [4,2] code; the timed runs extend that list to
# the target with 1, 2, 4, ... workers up to the number of cores (and the
# number of cores itself), one master rank on top.  Defaults: length 26
# (103 codes) to length 32 (3295 codes).  Every timed run must find the same
# number of codes; the script prints seconds and speed-up over one worker.
set -eu

BUILD_DIR=${1:-build}
START=${2:-13}
TARGET=${3:-16}
PROGRAM=$(cd "$BUILD_DIR" && pwd)/mpi/sdcodes-mpi-d6
[ -x "$PROGRAM" ] || { echo "no $PROGRAM (build the target sdcodes-mpi-d6)" >&2; exit 1; }
MPIRUN=${MPIRUN:-mpirun}
CORES=$(nproc)

# Open MPI needs these to start as root and with more ranks than cores; the
# master sleeps while it waits, so it is not bound to a core of its own.
OPTIONS=""
if "$MPIRUN" --version 2>&1 | grep -q "Open MPI"; then
  OPTIONS="--oversubscribe --bind-to none"
  [ "$(id -u)" = 0 ] && OPTIONS="$OPTIONS --allow-run-as-root"
fi

WORK=$(mktemp -d /tmp/sdcodes-speedup-XXXXXX)
trap 'rm -rf "$WORK"' EXIT

# run DIR RANKS: one run of the program in DIR (configuration menuMPI6 there).
run() {
  (cd "$1" && "$MPIRUN" $OPTIONS -np "$2" "$PROGRAM" < /dev/null > mpirun.out 2>&1) ||
    { echo "mpirun failed in $1:" >&2; cat "$1/mpirun.out" >&2; exit 1; }
}

now() { date +%s.%N; }

mkdir "$WORK/start"
printf '? 2 4\n1010\n0101\n' > "$WORK/start/4_2"
printf '%s/\n4_2\n%d\n1000\n1\n1\n' "$WORK/start" "$START" > "$WORK/start/menuMPI6"
run "$WORK/start" 2
cat "$WORK"/start/cpu1_i1M.txt > "$WORK/input"
INPUTS=$(grep -c '?' "$WORK/input")
echo "input: $INPUTS codes of length $((2 * START)); target length $((2 * TARGET)); $CORES cores"

WORKERS_LIST=""
w=1
while [ "$w" -le "$CORES" ]; do WORKERS_LIST="$WORKERS_LIST $w"; w=$((w * 2)); done
case " $WORKERS_LIST " in *" $CORES "*) ;; *) WORKERS_LIST="$WORKERS_LIST $CORES" ;; esac

printf '%8s %10s %8s %8s\n' workers seconds speedup codes
BASE=""
for w in $WORKERS_LIST; do
  DIR="$WORK/w$w"
  mkdir "$DIR"
  printf '%s/\n../input\n%d\n1000\n1\n0\n' "$DIR" "$TARGET" > "$DIR/menuMPI6"
  T0=$(now)
  run "$DIR" $((w + 1))
  T1=$(now)
  CODES=$(sed -n 4p "$DIR/cpu0_i1R.txt" | tr -d ' ')
  SECONDS_TAKEN=$(echo "$T1 - $T0" | bc -l)
  [ -z "$BASE" ] && BASE=$SECONDS_TAKEN && BASE_CODES=$CODES
  [ "$CODES" = "$BASE_CODES" ] || { echo "run with $w workers found $CODES codes, not $BASE_CODES" >&2; exit 1; }
  printf '%8d %10.2f %8.2f %8s\n' "$w" "$SECONDS_TAKEN" "$(echo "$BASE / $SECONDS_TAKEN" | bc -l)" "$CODES"
  rm -rf "$DIR"
done
