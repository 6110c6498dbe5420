// Under mpirun: every rank contributes counts above 2^31 to ReduceCounts;
// rank 0 prints the totals it received, one per line.
#include <mpi.h>

#include <cinttypes>
#include <cstdio>

#include "mpi/counts.h"

using namespace sdcodes;

int main(int argc, char** argv) {
  MPI_Init(&argc, &argv);
  int rank = 0;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  const std::uint64_t r = static_cast<std::uint64_t>(rank);
  // 3 * 2^31 + rank overflows 32 bits once two ranks add theirs; 2^40 + rank
  // does on its own.
  const std::uint64_t local[3] = {(3ull << 31) + r, (1ull << 40) + r, 7};
  std::uint64_t total[3] = {0, 0, 0};
  ReduceCounts(local, total, 3);
  if (rank == 0) {
    for (std::uint64_t t : total) std::printf("%" PRIu64 "\n", t);
  }
  MPI_Finalize();
  return 0;
}
