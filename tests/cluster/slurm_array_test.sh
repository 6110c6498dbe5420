#!/usr/bin/env bash
# The shipped job array (examples/slurm/array-job.sh) on a private one-node
# Slurm cluster: the 55 self-dual codes of length 24 extended to length 28
# (distance 6), ten per interval, one interval per array task.  The merged
# list must hold the 261 codes of length 28 with the verdict complete, and a
# task submitted again for a complete interval must exit at once, without
# running it again.
#
#   slurm_array_test.sh SOURCE_DIR STATE_DIR SDCODES_BIN_DIR CONSOLE_BIN_DIR
set -euo pipefail
SOURCE="$1"
STATE="$2"
export PATH="$3:$4:$PATH"
fail() { echo "FAIL: $*" >&2; exit 1; }

for tool in munged slurmctld slurmd sbatch sinfo scontrol; do
  command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
done
[[ "$(id -u)" == 0 ]] || { echo "not root: skipped"; exit 77; }

# The ports are fixed: test clusters of other build trees on this machine
# (other work trees, a CI clone) wait for each other.
exec 9>/tmp/sdcodes-slurm-test-cluster.lock
flock -w 120 9 || fail "another test cluster kept its ports for two minutes"
for port in 26817 26818; do
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
    fail "port $port is taken by another program"
  fi
done

source "$SOURCE/tests/cluster/slurm_cluster.sh"
trap slurm_cluster_down EXIT
rm -rf "$STATE"
mkdir -p "$STATE/work"
slurm_cluster_up "$STATE/cluster" 4

WORK="$STATE/work"
cd "$WORK"
cp "$SOURCE/data/4_2" .
sdcodes-interactive-d6 --input 4_2 --target 12 >/dev/null
mv 1M.txt in24
[[ "$(grep -c '^?' in24)" == 55 ]] || fail "not 55 codes of length 24"

ARGS=(--distance 6 --input "$WORK/in24" --target 14 --interval-size 10 "$WORK/run")
N="$(sdcodes run --plan-only "${ARGS[@]}")"
[[ "$N" == 6 ]] || fail "planned $N intervals, not 6"
sbatch --wait --array="1-$N" --output="$WORK/task-%a.out" \
  "$SOURCE/examples/slurm/array-job.sh" "${ARGS[@]}" >/dev/null ||
  { tail -n 5 "$WORK"/task-*.out >&2; fail "the job array failed"; }

[[ "$(grep -c '^? 14 28 ' "$WORK/run/M.txt")" == 261 ]] || fail "the merged list has not 261 codes"
verdicts="$(cat "$WORK"/task-*.out | grep -c '^verdict: complete$' || true)"
[[ "$verdicts" -ge 1 ]] || { cat "$WORK"/task-*.out >&2; fail "no task printed the complete verdict"; }
grep -q '^codes: 261$' "$WORK"/task-*.out || fail "no task printed the number of codes"

# A task for a complete interval: nothing runs again.
cp "$WORK/run/M.txt" "$WORK/M-before.txt"
sbatch --wait --array=3 --output="$WORK/again-%a.out" \
  "$SOURCE/examples/slurm/array-job.sh" "${ARGS[@]}" >/dev/null || fail "the repeated task failed"
grep -q ' complete, ' "$WORK/again-3.out" && fail "the complete interval 3 ran again"
cmp -s "$WORK/run/M.txt" "$WORK/M-before.txt" || fail "the merged list changed"
echo "job array on the test cluster: 261 codes, verdict complete"
