#!/bin/sh
# Requests the MPI master serves per second when its workers return at once.
#
#   bench/mpi_request_rate.sh [BUILD_DIR] [RECORDS] [RANKS...]
#
# The input is RECORDS copies of the one self-dual [6,3] code, each extended
# once to length 8 (target dimension 4): about 30 us of work per matrix, so
# the workers ask again almost at once and the run measures the protocol,
# not the search.  For every number of ranks (default 2 3 5 9 17) it prints
# the wall time of the distribution, requests per second, and the master's
# own processor time per request (rank 0 runs under /usr/bin/time).  Pin it
# with taskset; RECORDS defaults to 100000.
set -eu

BUILD_DIR=${1:-build}
RECORDS=${2:-100000}
shift 2 2>/dev/null || shift $#
RANKS=${*:-2 3 5 9 17}
BIN=$(cd "$BUILD_DIR" && pwd)
PROGRAM=$BIN/mpi/sdcodes-mpi-d6
CONSOLE=$BIN/sdcodes-interactive-d6
ROOT=$(cd "$(dirname "$0")/.." && pwd)
[ -x "$PROGRAM" ] || { echo "no $PROGRAM (build the target sdcodes-mpi-d6)" >&2; exit 1; }
MPIRUN=${MPIRUN:-mpirun}
OPTIONS=""
if "$MPIRUN" --version 2>&1 | grep -q -e "Open MPI" -e OpenRTE; then
  OPTIONS="--oversubscribe --bind-to none"
  [ "$(id -u)" = 0 ] && OPTIONS="$OPTIONS --allow-run-as-root"
fi

WORK=$(mktemp -d /tmp/sdcodes-request-rate-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
"$CONSOLE" --input "$ROOT/data/4_2" --target 3 >/dev/null
awk '/^\?/{on=1} /^END/{on=0} on' 1M.txt >one
i=0
: >many
while [ $i -lt "$RECORDS" ]; do cat one; i=$((i + 1)); done >many

# Rank 0 under /usr/bin/time: its user and system seconds.
cat >rank.sh <<SH
#!/bin/sh
if [ "\${OMPI_COMM_WORLD_RANK:-\${PMI_RANK:-0}}" = 0 ]; then
  exec /usr/bin/time -f "%U %S" -o "$WORK/master.time" "\$@"
fi
exec "\$@"
SH
chmod +x rank.sh

printf '%6s %10s %14s %22s\n' ranks seconds requests/s "master us/request"
for P in $RANKS; do
  rm -rf out && mkdir out
  start=$(date +%s.%N)
  "$MPIRUN" $OPTIONS -np "$P" ./rank.sh "$PROGRAM" --input many --target 4 \
    --interval-size "$RECORDS" --print no --dir out >/dev/null 2>&1
  end=$(date +%s.%N)
  read -r user sys <master.time
  echo "$P $start $end $user $sys $RECORDS" |
    awk '{t = $3 - $2; printf "%6d %10.2f %14.0f %22.1f\n", $1, t, $6 / t, ($4 + $5) * 1e6 / $6}'
done
