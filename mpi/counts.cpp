/*
 * Sums counter arrays elementwise onto rank 0.
 */
#include "mpi/counts.h"

#include <mpi.h>

namespace sdcodes {

void ReduceCounts(const std::uint64_t* local, std::uint64_t* total, int count) {
  // Ranks must pass equal counts; buffers must not overlap.
  MPI_Reduce(local, total, count, MPI_UINT64_T, MPI_SUM, 0, MPI_COMM_WORLD);
}

}  // namespace sdcodes
