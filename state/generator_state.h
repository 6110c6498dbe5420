// The one context of a run.
//
// Every table, counter and exact number of the generator lives in one
// GeneratorState, sized once for the largest codes the system handles:
// length 42 (43 columns with an unused index 0), dimension 21 (23 rows),
// 330000 recorded codewords per enumeration level.  Nothing is resized or
// allocated per code; the only heap blocks are the two partition stacks of
// the canonical search (allocated by PrepareRun) and the digit arrays of the
// Large numbers.
//
// The object is zero-initialised static storage (see GlobalState()), so every
// member starts at zero / empty; InitSettings and PrepareRun set the rest.
// Members must therefore have no default member initialisers: a non-trivial
// initialiser would move the whole object (about 150 MB) into the executable
// image.  With the two heap partition stacks (about 200 MB) a process
// reserves some 350 MB, of which a run touches only what its codes need.
#pragma once

#include <cstdint>
#include <cstdio>

#include "analysis/analysis_state.h"
#include "canon/canon_state.h"
#include "large/mass_state.h"
#include "run/run_state.h"
#include "search/search_state.h"
#include "state/config.h"
#include "state/types.h"

namespace sdcodes {

// One record for each part of the generator, owned by the folder that
// writes it.
struct GeneratorState {
  RunState run;            // run/, menu/, mpi/
  MassState mass;          // large/
  AnalysisState analysis;  // analysis/
  CanonState canon;        // canon/
  SearchState search;      // search/
};

// The dimension of the codes a run constructs, and with it the dimension of
// the last step's parents (where the distance-6 candidate classes and the
// minimum-weight list are kept).
inline void SetTargetDimension(GeneratorState& s, int target) {
  s.run.target_dimension = target;
  s.run.penultimate_dimension = target - 1;
}

// The process's one GeneratorState (zero-initialised static storage).
GeneratorState& GlobalState();

}  // namespace sdcodes
