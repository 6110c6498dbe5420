#!/usr/bin/env bash
# Sets up and builds, runs the whole test suite, then runs every test but the
# MPI ones again in an AddressSanitizer/UBSan build (build-asan/), among them
# small end-to-end classifications of both variants and the interrupted
# runs.  Exits non-zero on any failure.  JOBS=N limits the parallel build
# and test jobs (default: every CPU), on a shared machine for instance.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# JOBS: parallel build and test jobs (default: every CPU).
JOBS="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
export JOBS
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
ASAN_BUILD_DIR="${ASAN_BUILD_DIR:-$ROOT/build-asan}"
export BUILD_DIR

bash "$ROOT/scripts/setup.sh"

echo "=== test suite ($BUILD_DIR)"
(cd "$BUILD_DIR" && ctest --output-on-failure -j"$JOBS")

echo "=== sanitizer build ($ASAN_BUILD_DIR)"
# Only the test folders of the labels run here are built (the build time
# dominates the whole script on a small machine).
ASAN_LABELS="foundation;canon;analysis;d4;d6;sdcodes;runs"
cmake -S "$ROOT" -B "$ASAN_BUILD_DIR" -DCMAKE_BUILD_TYPE=Release \
  -DSDCODES_SANITIZE=ON -DSDCODES_CHECKS=ON -DSDCODES_BENCH=OFF -DSDCODES_TEST_LABELS="$ASAN_LABELS" \
  -DSDCODES_TEST_CODE_OPTIONS=-O0 -DSDCODES_MPI_DISTANCES=6 -DSDCODES_MPICH=OFF
cmake --build "$ASAN_BUILD_DIR" -j"$JOBS"
(cd "$ASAN_BUILD_DIR" && ctest --output-on-failure -j"$JOBS" -L "${ASAN_LABELS//;/|}")

echo "=== all tests passed"
