// Per-input-code processing: analyse, canonise and extend one input code.
#pragma once

#include "run/generator_state.h"

namespace sdcodes {

// Processes the code in s.run.current_matrix (rows 0..k-1, columns 0..n-1):
// every extension up to target_dimension is tested; accepted codes at the
// target dimension are counted, accumulated into the mass sums and written.
void ProcessInputCode(GeneratorState& s);

// The whole search tree of an input code.
inline constexpr SearchPiece kWholeTree{0, 1, 0x7fffffff, {}};

// The same for a part of the search tree (see SearchPiece): only the codes
// of that part are tested, counted and written.  The parts of a partition
// of the tree together test, count and write exactly what the whole tree
// does; each repeats the analysis of the input code and the acceptance
// tests of the codes on its path.
void ProcessInputCodePiece(GeneratorState& s, const SearchPiece& piece);

// Called from walk.poll at level a: takes the upper half of the candidates
// not yet started at the shallowest open level that has any out of the
// walk and describes them as part (the shallowest level holds the largest
// subtrees).  false, with the walk unchanged, when every open level is at
// its last candidate.
bool SplitOffPart(SearchWalk& walk, int a, SearchPiece& part);

}  // namespace sdcodes
