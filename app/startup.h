// Start-up of a program and of a run.
#pragma once

#include <cstddef>

#include "run/generator_state.h"

namespace sdcodes {

// Program start: the initial settings (target dimension 21, interval size
// 1000, interval 1, matrices printed, min_vector_weight 2, ...).
void InitSettings(GeneratorState& s);

// Start of a run, after target_dimension is final: sums to 0, n!, the bit
// and popcount tables, cleared class and quadruple tables, the two partition
// stacks.  Returns false after "ERROR MEM1" / "ERROR MEM3" when a stack
// cannot be allocated; the caller must then end the program.
bool PrepareRun(GeneratorState& s);

// Releases the sums and the partition stacks at the end of a run.
void ReleaseRun(GeneratorState& s);

// The allocator of the two partition stacks (std::malloc).  Tests replace it
// to exercise the allocation-failure path; the blocks are released with
// std::free, so a replacement must return malloc-compatible memory or null.
extern void* (*g_partition_stack_allocator)(std::size_t);

}  // namespace sdcodes
