// The invariants of the canonical search, as functions that answer whether
// they hold.  With SDCODES_CHECKS (state/checks.h) the search asserts them
// as it runs; the tests call them directly on corrupted inputs.
#pragma once

#include <cstdint>

#include "canon/canon_state.h"

namespace sdcodes {

// r and p (partitions of the rows 1..count and the coordinates 1..n of the
// incidence loaded in s) are equitable: any two rows of one row cell meet
// every column cell in equally many coordinates, and any two coordinates
// of one column cell lie in equally many rows of every row cell.  This is
// what a refinement must leave: a partition that still splits is not a
// fixed point, and its cells would depend on the order of the work.
bool PartitionIsEquitable(const CanonState& s, const RowPartition& r, const ColumnPartition& p);

// The map generator[1..n] of the coordinates is a permutation that carries
// the rows of the incidence loaded in s onto its rows (as a multiset).
bool IsAutomorphism(const CanonState& s, const std::int32_t* generator);

// The orbit partition the search found is consistent with its group and its
// root: every stored generator maps each orbit onto itself, and every orbit
// lies inside one cell of the root partition (level 1), so that the root
// cells are unions of orbits.
bool OrbitsRespectRootCells(const CanonState& s);

// out = incidence with its coordinates and its rows renumbered by random
// permutations drawn from seed (an equivalent structure).
void RelabelIncidence(const WordIncidence& incidence, WordIncidence& out, std::uint64_t seed);

// a and b hold completed searches with the same canonical form: their best
// leaves' matrices agree row by row and so do their group orders.
bool SameCanonicalForm(CanonState& a, CanonState& b);

}  // namespace sdcodes
