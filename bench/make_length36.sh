#!/bin/sh
# Makes the list of all 519492 binary self-dual codes of length 36 (one
# generator matrix per code, the M records of a run) unless it exists.
#
#   bench/make_length36.sh BUILD_DIR LIST [RANKS]
#
# The 731 codes of length 30 come from the [4,2] code through the console
# program (a second or two); the step from length 30 to length 36 runs
# through sdcodes-mpi-d6 on RANKS processes (default: one per core).  The
# count and the mass formula are checked before the list is kept.
set -eu
BUILD_DIR=$(cd "$1" && pwd)
LIST=$2
RANKS=${3:-$(nproc)}
[ -s "$LIST" ] && exit 0
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/mpi_common.sh"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/sdcodes-l36-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
mkdir "$WORK/l30" "$WORK/l36"
printf '? 2 4\n1010\n0101\n' > "$WORK/l30/4_2"
(cd "$WORK/l30" && printf '3\n15\n1\n' | "$BUILD_DIR/sdcodes-interactive-d6" > stdout.txt 2>&1)
cp "$WORK/l30/1M.txt" "$WORK/l36/30_all"
echo "length 30: $(grep -c '?' "$WORK/l36/30_all") codes; making length 36 on $RANKS ranks" >&2
write_config "$WORK/l36" 30_all 18 1000 1 1
run_mpi "$WORK/l36" "$RANKS" "$BUILD_DIR/mpi/sdcodes-mpi-d6"
check_run "$WORK/l36" 519492
cat "$WORK"/l36/cpu[1-9]*_i1M.txt > "$LIST.partial"
mv "$LIST.partial" "$LIST"
echo "length 36: $(grep -c '?' "$LIST") codes in $LIST" >&2
