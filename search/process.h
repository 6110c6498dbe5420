// Per-input-code processing: analyse, canonise and extend one input code.
#pragma once

#include "state/generator_state.h"

// Processes the code in s.run.current_matrix (rows 0..k-1, columns 0..n-1):
// every extension up to target_dimension is tested; accepted codes at the
// target dimension are counted, accumulated into the mass sums and written.
void ProcessInputCode(GeneratorState& s);
