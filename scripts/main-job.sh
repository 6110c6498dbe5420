#!/usr/bin/env bash
# The main job: set up and build, then classify the self-dual codes of
# length 16 from the [4,2] code with the distance-6 console program, driven
# through its own menu, in a fresh run folder runs/<date-time>/.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
export BUILD_DIR
# JOBS=N limits the parallel build jobs (default: every CPU).
if [[ -n "${JOBS:-}" ]]; then export JOBS; fi
bash "$ROOT/scripts/setup.sh"

RUN_DIR="$ROOT/runs/$(date +%Y-%m-%d_%H-%M-%S)"
mkdir -p "$RUN_DIR"
cp "$ROOT/data/4_2" "$RUN_DIR/4_2"
cd "$RUN_DIR"

echo
echo "=== sdcodes-interactive-d6 in $RUN_DIR: item 3 -> target dimension 8, item 1 Start"
# 3, 8: target dimension 8 (length 16); 1: Start; two key presses end the run.
status=0
printf '3\n8\n1\n\n\n' | "$BUILD_DIR/sdcodes-interactive-d6" || status=$?
echo
echo "=== program ended with status $status"

echo
echo "=== files of the run"
ls -l
for f in 1M.txt 1S.txt 1R.txt 1Mas.txt rr.2; do
  echo
  echo "--- $f"
  cat "$f"
done
echo
exit "$status"
