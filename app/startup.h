// Start-up of a program and of a run: the composition root calls each
// record's own Init/Prepare/Release (run/run_state.h, large/mass.h,
// analysis/analysis_state.h, search/search_state.h, canon/canon_state.h).
#pragma once

#include "run/generator_state.h"

namespace sdcodes {

// Program start: the initial settings (target dimension 21, interval size
// 1000, interval 1, matrices printed, min_vector_weight 2, ...).
void InitSettings(GeneratorState& s);

// Start of a run, after target_dimension is final: sums and code number 0,
// n!, cleared class and quadruple tables, the counters, the two partition
// stacks.  Returns false after "ERROR MEM1" / "ERROR MEM3" when a stack
// cannot be allocated; the caller must then end the program.
bool PrepareRun(GeneratorState& s);

// Releases the numbers and the partition stacks at the end of a run.
void ReleaseRun(GeneratorState& s);

}  // namespace sdcodes
