#!/bin/sh
# 'sdcodes check' and 'sdcodes merge' of the whole list of length 38
# (38,682,183 codes with their matrices: about 30 GB of text, or a few GB
# zstd-compressed) on one machine, in bounded memory.
#
#   bench/check_length38.sh [BUILD_DIR] [LIST_DIR] [OUT_DIR]
#
# LIST_DIR holds the per-rank M files of a length-38 run with matrices
# (bench/length38.sh with MATRICES=1): cpu*_i1M.txt or cpu*_i1M.txt.zst.
# The check must end with 'verdict: complete' and 38682183 codes; then the
# per-rank files are merged into OUT_DIR (default LIST_DIR/merged) as one
# ordered list (compressed), and the merge must end with the same verdict.
# Prints the wall time and the peak resident memory of both (GNU time), the
# table by minimum distance and type, and the mass lines.
#
# Environment: JOBS (threads, default: the usable CPUs), MEMORY (--memory,
# default: the tool's, a fifth of the physical memory), TMPDIR (spilled
# runs), SKIP_MERGE=1 (the check only).
set -eu
BUILD_DIR=$(cd "${1:-build}" && pwd)
LIST_DIR=$(cd "${2:-/tmp/sdcodes-length38/run38}" && pwd)
OUT_DIR=${3:-$LIST_DIR/merged}
SDCODES=$BUILD_DIR/sdcodes
[ -x "$SDCODES" ] || { echo "no $SDCODES (build the project first)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "GNU time (/usr/bin/time) is needed for the peak memory" >&2; exit 1; }

cd "$LIST_DIR"
FILES=$(ls cpu*_i1M.txt.zst 2>/dev/null || ls cpu*_i1M.txt)
[ -n "$FILES" ] || { echo "no per-rank M files in $LIST_DIR" >&2; exit 1; }
OPTIONS=""
[ -n "${JOBS:-}" ] && OPTIONS="$OPTIONS --jobs $JOBS"
[ -n "${MEMORY:-}" ] && OPTIONS="$OPTIONS --memory $MEMORY"
mkdir -p "$OUT_DIR"
OUT_DIR=$(cd "$OUT_DIR" && pwd)

# measure NAME COMMAND...: runs it under GNU time; the figures go to
# $OUT_DIR/NAME.time, standard output to $OUT_DIR/NAME.out.
measure() {
  name=$1
  shift
  status=0
  /usr/bin/time -v -o "$OUT_DIR/$name.time" "$@" > "$OUT_DIR/$name.out" 2> "$OUT_DIR/$name.err" ||
    status=$?
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$OUT_DIR/$name.time")
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$OUT_DIR/$name.time")
  echo "$name: wall $wall, peak resident memory $rss KB ($(echo "$rss / 1048576" | bc -l |
    cut -c1-4) GiB), exit status $status"
}

echo "sdcodes check$OPTIONS on $(echo $FILES | wc -w) files ($(du -ch $FILES | tail -1 | cut -f1))," \
  "started $(date -u +%H:%M:%S) UTC, $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)"
measure check "$SDCODES" check $OPTIONS $FILES
sed -n '/^codes by minimum distance and type/,/^$/p' "$OUT_DIR/check.out"
grep -E '^(sdcodes check:|N\(|mass:|equivalent pairs|verdict)' "$OUT_DIR/check.out"
grep -q '^sdcodes check: 38682183 codes of length 38' "$OUT_DIR/check.out" ||
  { echo "not the 38682183 codes of length 38" >&2; exit 1; }
grep -qx 'verdict: complete' "$OUT_DIR/check.out" || { echo "the list is not complete" >&2; exit 1; }

[ "${SKIP_MERGE:-0}" = 1 ] && exit 0
echo "sdcodes merge$OPTIONS --compress, started $(date -u +%H:%M:%S) UTC"
measure merge "$SDCODES" merge $OPTIONS --compress $FILES -o "$OUT_DIR/all38"
cat "$OUT_DIR/merge.out"
grep -qx 'verdict: complete' "$OUT_DIR/merge.out" || { echo "the merged list is not complete" >&2; exit 1; }
ls -l "$OUT_DIR"/all38*
