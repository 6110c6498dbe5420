#!/usr/bin/env bash
# Sets up and builds, runs the whole test suite, then runs the cheap tests
# again in an AddressSanitizer/UBSan build (build-asan/).  Exits non-zero on
# any failure.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="$(nproc 2>/dev/null || echo 2)"

bash "$ROOT/scripts/setup.sh"

echo "=== test suite (build/)"
(cd "$ROOT/build" && ctest --output-on-failure -j"$JOBS")

echo "=== sanitizer build (build-asan/)"
cmake -S "$ROOT" -B "$ROOT/build-asan" -DCMAKE_BUILD_TYPE=Release \
  -DSDCODES_SANITIZE=ON -DSDCODES_BENCH=OFF
cmake --build "$ROOT/build-asan" -j"$JOBS"
(cd "$ROOT/build-asan" && ctest --output-on-failure -j"$JOBS" -L 'foundation|canon|analysis|sanitize')

echo "=== all tests passed"
