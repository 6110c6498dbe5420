#!/bin/bash
# One interval of a classification per array task, with `sdcodes run`
# semantics: every task shares one RUNDIR (on a file system all nodes see),
# a task whose interval is complete already exits at once, and the task that
# completes the last missing interval merges the list and prints the
# verdict.  A task that failed or was killed is simply submitted again (or
# the whole array: complete intervals are skipped, and once the list is
# merged every task ends at once with one line, without reading it again).
# The merging task checks the codes on the CPUs Slurm gives it
# (--cpus-per-task); for a large list give the array more, or merge in a
# job of its own with `sdcodes run` and the same arguments.
#
#   ARGS="--distance 6 --input 24_all --target 14 --interval-size 10 /shared/run24"
#   N=$(sdcodes run --plan-only $ARGS)        # plans RUNDIR, prints the intervals
#   sbatch --array=1-$N array-job.sh $ARGS
#
# The arguments are those of `sdcodes run`; RUNDIR among them.  sdcodes and
# the console programs must be on the PATH of every node (or set SDCODES to
# the sdcodes program).
#SBATCH --job-name=sdcodes-array
#SBATCH --ntasks=1
#SBATCH --cpus-per-task=1
#SBATCH --output=sdcodes-%A_%a.out
set -euo pipefail
if [[ -z "${SLURM_ARRAY_TASK_ID:-}" ]]; then
  echo "array-job.sh: submit it as a job array (sbatch --array=1-N ...)" >&2
  exit 2
fi
exec "${SDCODES:-sdcodes}" run --interval "$SLURM_ARRAY_TASK_ID" "$@"
