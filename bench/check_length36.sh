#!/bin/sh
# Time of 'sdcodes check' on the 519,492 self-dual codes of length 36.
#
#   bench/check_length36.sh [BUILD_DIR] [JOBS] [LIST_DIR]
#
# Makes the list unless LIST_DIR already holds it (per-rank files
# cpu*_i1M.txt): the 731 codes of length 30 with the distance-6 console
# program, then length 36 with sdcodes-mpi-d6 on all cores (about two
# minutes on 15 cores).  Then runs 'sdcodes check --jobs JOBS' (default: all
# cores) on the per-rank files and prints its wall time, peak memory and
# verdict.  The list is kept in LIST_DIR (default: a fresh folder under /tmp,
# named at the end) for later runs.
set -eu

BUILD_DIR=$(cd "${1:-build}" && pwd)
JOBS=${2:-$(nproc)}
LIST_DIR=${3:-}
SDCODES=$BUILD_DIR/sdcodes
D6=$BUILD_DIR/sdcodes-interactive-d6
MPI=$BUILD_DIR/mpi/sdcodes-mpi-d6
for p in "$SDCODES" "$D6" "$MPI"; do
  [ -x "$p" ] || { echo "no $p (build the project first)" >&2; exit 1; }
done
MPIRUN=${MPIRUN:-mpirun}
OPTIONS=""
if "$MPIRUN" --version 2>&1 | grep -q "Open MPI"; then
  OPTIONS="--oversubscribe --bind-to none"
  [ "$(id -u)" = 0 ] && OPTIONS="$OPTIONS --allow-run-as-root"
fi

if [ -z "$LIST_DIR" ]; then LIST_DIR=$(mktemp -d /tmp/sdcodes-list36-XXXXXX); fi
mkdir -p "$LIST_DIR"
cd "$LIST_DIR"
if ! ls cpu*_i1M.txt > /dev/null 2>&1; then
  echo "making the length-36 list in $LIST_DIR"
  printf '? 2 4\n1010\n0101\n' > 4_2
  printf '3\n15\n1\n\n\n' | "$D6" > /dev/null
  mv 1M.txt L30
  rm -f 1S.txt 1R.txt 1Mas.txt rr.2
  printf '%s/\nL30\n18\n1000\n1\n1\n' "$LIST_DIR" > menuMPI6
  "$MPIRUN" $OPTIONS -np "$(nproc)" "$MPI" < /dev/null > mpirun.out 2>&1 ||
    { echo "mpirun failed:" >&2; cat mpirun.out >&2; exit 1; }
fi

echo "sdcodes check --jobs $JOBS on $(cat cpu*_i1M.txt | grep -c '^?') records"
START=$(date +%s.%N)
STATUS=0
if [ -x /usr/bin/time ]; then
  /usr/bin/time -f "%M" -o check.mem "$SDCODES" check --jobs "$JOBS" cpu*_i1M.txt > check.out || STATUS=$?
else
  echo "?" > check.mem
  "$SDCODES" check --jobs "$JOBS" cpu*_i1M.txt > check.out || STATUS=$?
fi
END=$(date +%s.%N)
awk -v s="$START" -v e="$END" 'BEGIN { printf "wall %.1f s\n", e - s }'
echo "peak memory $(tail -1 check.mem) KB, exit status $STATUS"
grep -E '^(N\(|mass:|equivalent pairs|differing|verdict)' check.out
echo "list kept in $LIST_DIR"
