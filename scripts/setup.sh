#!/usr/bin/env bash
# Installs what sdcodes needs on a Debian machine (apt-get, non-interactive,
# idempotent) and builds the project into build/ (Release).
#
#   bash scripts/setup.sh
#
# When every package is already installed, apt is not touched at all, so a
# second run is fast and works offline.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"

# mpich, libmpich-dev and pkg-config: a second build of the distance-6 MPI
# program against MPICH, so the tests check mpirun's exit status under both
# implementations (the MPICH test is skipped without them).
# bc: the benchmark scripts' arithmetic on times.
# libzstd-dev: compressed lists (.zst) in every reader and writer of M and S
# files; zstd: the command-line tool, to compress or read such lists by hand.
PACKAGES=(g++ cmake make libgtest-dev libbenchmark-dev nauty libnauty2-dev libcli11-dev
          libopenmpi-dev openmpi-bin mpich libmpich-dev pkg-config
          slurmctld slurmd slurm-client munge bc libzstd-dev zstd)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg -s "$p" 2>/dev/null | grep -q '^Status: install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} > 0)); then
  echo "setup: installing ${missing[*]}"
  if [[ "$(id -u)" -eq 0 ]]; then
    SUDO=()
  elif command -v sudo >/dev/null 2>&1; then
    SUDO=(sudo)
  else
    echo "setup: not root and sudo is not available; install: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${SUDO[@]}" apt-get update -y
  "${SUDO[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
else
  echo "setup: all packages present"
fi

JOBS="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD_DIR" -j"$JOBS"
