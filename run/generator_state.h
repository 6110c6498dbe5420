// The one context of a run: the records of every layer, side by side.
//
// The search and the drivers of a run (search/, run/: one layer, compiled
// per distance) work on the whole of it; the layers below see only their
// own record (canon/ a CanonState, analysis/ an AnalysisState, large/ a
// MassState) and never this header.  GlobalState() is the process's
// instance, wired to the variant; the composition root (app/startup.h)
// prepares and releases it record by record.
//
// Every table, counter and exact number of the generator lives in one
// GeneratorState, sized once for the largest codes the system handles:
// length 42 (43 columns with an unused index 0), dimension 21 (23 rows),
// 330000 recorded codewords per enumeration level.  Nothing is resized or
// allocated per code; the only heap blocks are the two partition stacks of
// the canonical search (PrepareCanon) and the digit arrays of the Large
// numbers.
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
#include "large/mass.h"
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
  SetTargetDimension(s.run, target);
}

// The variant's log texts of the canonical search (the layers below the
// search are compiled once for both variants and are handed these).
extern const CanonLogTexts kCanonLogTexts;

// Tells the records of the layers below the search which search they serve
// (the analysis' variant, canon's log texts).  GlobalState does it once.
void WireVariant(GeneratorState& s);

// The process's one GeneratorState (zero-initialised static storage, wired
// to the variant).
GeneratorState& GlobalState();

// The mass functions of large/ on the mass record of s.
inline void FactorialLarge(GeneratorState& s, std::uint32_t n) { FactorialLarge(s.mass, n); }
inline void AccumulateMass(GeneratorState& s, const Large& n_factorial,
                           const Large& group_order, const std::int32_t* counts) {
  AccumulateMass(s.mass, n_factorial, group_order, counts);
}

}  // namespace sdcodes
