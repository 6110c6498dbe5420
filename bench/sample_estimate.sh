#!/bin/sh
# Predicts the CPU time and the wall time of a classification run from a
# stratified random sample of its input list, in a few minutes.
#
#   bench/sample_estimate.sh BUILD_DIR LIST TARGET [SAMPLE] [STRATA]
#
# The list (an M file) is cut into STRATA (default 20) blocks of consecutive
# codes, since the cost of a code drifts along a list written by a run; from
# every block about SAMPLE / STRATA codes (default SAMPLE 1000) are drawn at
# random (seed SEED, default 1).  The codes drawn from a block are run in
# two halves, each half alone in one console run of sdcodes-interactive-d6
# up to TARGET, and timed; the block's total is its size over the number
# drawn times their time, the spread between the halves gives the error.
# JOBS (default 1) runs that many halves side by side (CPUS: a taskset list
# for them); P (default: the number of cores) is the number of MPI ranks
# the wall time is predicted for, one of them the master.
set -eu
BUILD_DIR=$(cd "$1" && pwd)
LIST=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
TARGET=$3
SAMPLE=${4:-1000}
STRATA=${5:-20}
SEED=${SEED:-1}
JOBS=${JOBS:-1}
P=${P:-$(nproc)}
PROGRAM=$BUILD_DIR/sdcodes-interactive-d6
[ -x "$PROGRAM" ] || { echo "no $PROGRAM" >&2; exit 1; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/sdcodes-sample-XXXXXX")
[ -n "${KEEP:-}" ] || trap 'rm -rf "$WORK"' EXIT
N=$(grep -c '?' "$LIST")

# One pass over the list: every code is drawn with probability SAMPLE / N;
# the codes drawn from block h go alternately into $WORK/h_1/in, $WORK/h_2/in.
awk -v n="$N" -v strata="$STRATA" -v want="$SAMPLE" -v seed="$SEED" -v work="$WORK" '
  BEGIN { srand(seed); p = want / n }
  /\?/ {
    ++i
    h = int((i - 1) * strata / n) + 1
    keep = rand() < p
    if (keep) { half = (drawn[h]++ % 2) + 1; out = work "/" h "_" half; system("mkdir -p " out); file = out "/in" }
  }
  keep { print > file }
  END { for (h = 1; h <= strata; ++h) printf "%d %d\n", h, drawn[h] > (work "/drawn") }
' "$LIST"

# runhalf.sh DIR: the codes in DIR/in up to TARGET, timed into DIR/seconds.
cat > "$WORK/runhalf.sh" <<INNER
#!/bin/sh
cd "\$1"
COUNT=\$(grep -c '?' in)
T0=\$(date +%s.%N)
printf '2\nin\n3\n%d\n4\n%d\n5\n1\n6\n1\n' $TARGET "\$COUNT" | "$PROGRAM" > stdout.txt 2>&1
T1=\$(date +%s.%N)
echo "\$T1 - \$T0" | bc -l > seconds
INNER
chmod +x "$WORK/runhalf.sh"
T0=$(date +%s.%N)
if [ -n "${CPUS:-}" ]; then PIN="taskset -c $CPUS"; else PIN=""; fi
ls -d "$WORK"/*_* | $PIN xargs -P "$JOBS" -n 1 "$WORK/runhalf.sh"
T1=$(date +%s.%N)

# Block sizes, times, the estimate and its error.
for d in "$WORK"/*_*; do
  echo "$(basename "$d" | tr '_' ' ') $(cat "$d/seconds") $(grep -c '?' "$d/in")"
done | sort -n > "$WORK/times"
awk -v n="$N" -v strata="$STRATA" -v p="$P" -v sampled="$(echo "$T1 - $T0" | bc -l)" -v jobs="$JOBS" '
  FILENAME ~ /drawn$/ { drawn[$1] = $2; next }
  { t[$1, $2] = $3; c[$1] += $4; seen[$1] = 1 }
  END {
    total = 0; var = 0; count = 0
    for (h = 1; h <= strata; ++h) {
      size = int(h * n / strata) - int((h - 1) * n / strata)
      if (!seen[h] || c[h] == 0) { printf "block %d: nothing drawn\n", h; continue }
      f = size / c[h]
      est = f * (t[h, 1] + t[h, 2])
      var += f * f * (t[h, 1] - t[h, 2]) ^ 2
      total += est; count += c[h]
      printf "block %2d: %6d codes, %4d drawn, %8.2f s -> %10.0f CPU-s\n", h, size, c[h], t[h, 1] + t[h, 2], est
    }
    err = 2 * sqrt(var)
    printf "sample: %d of %d codes in %.0f s (%d side by side)\n", count, n, sampled, jobs
    printf "estimate: %.0f CPU-s (+- %.0f, two standard errors)\n", total, err
    printf "wall time on %d ranks (%d workers): %.0f s = %.2f h (+- %.2f h)\n", p, p - 1, total / (p - 1), total / (p - 1) / 3600, err / (p - 1) / 3600
  }' "$WORK/drawn" "$WORK/times"
