// Run counters summed over all processes.
//
// Counts of codes, extensions and canonical forms are 64-bit everywhere: a
// classification of length 40 finds about 10^10 codes, beyond any 32-bit
// integer, and tests still more extensions.
#pragma once

#include <cstdint>

namespace sdcodes {

// Collective over MPI_COMM_WORLD: total[i] (at rank 0) = the sum of local[i]
// over all processes, i < count; total is not written on the other ranks.
void ReduceCounts(const std::uint64_t* local, std::uint64_t* total, int count);

}  // namespace sdcodes
