// Canonical form and automorphism group of an incidence structure (selected
// codewords x coordinates).
#pragma once

#include <cstdint>
#include <cstdio>

#include "canon/canon_state.h"

namespace sdcodes {

// How two incidence matrices in canonical (leaf) order compare, row by row
// with 1 above 0: the same, the first greater, or smaller.
enum class LeafOrder : std::int32_t { kSame = 0, kGreater = 1, kSmaller = 2 };

// What a canonical search produces.  The arrays live in the CanonState the
// search ran in and stay valid until its next search.
struct CanonResult {
  // Position p (1..n) of the canonical order holds coordinate
  // canonical_labelling[p] (= the elements of best_leaf_columns).
  const std::int32_t* canonical_labelling;
  // Generators 1..aut_generator_count of the automorphism group, each a map
  // of the coordinates 1..n.
  const std::int32_t (*aut_generators)[kCoordinateSlots];
  std::int32_t aut_generator_count;
  // The exact group order (unchanged when the search failed).
  const Large* aut_order;
  // search_ok 0: the search stopped early (search_failure says why); the
  // labelling is still a permutation.
  std::uint8_t search_ok;
  SearchFailure search_failure;
};

// The result of the last search run in s.
CanonResult ResultOf(const CanonState& s);

// Reads incidence; writes everything else in s (partitions, paths, orbits,
// best_leaf_rows / best_leaf_columns, orbit_partition and the result fields)
// and counts itself in canonical_forms.  Diagnostics go to log_file (null:
// the console, see state/diagnostics.h).
CanonResult CanonicalSearch(const WordIncidence& incidence, CanonState& s,
                            std::uint64_t& canonical_forms,
                            std::FILE* log_file);

// CanonicalSearch of an incidence whose root cells RootColumnCells
// (canon/root_cells.h) has just computed in s, with nothing changed in
// between: the search starts from that root partition instead of loading
// and refining the incidence again, with the same result.  After a search
// of s since then, it is CanonicalSearch (a change of the incidence's
// contents cannot be seen: call it only right after RootColumnCells).
CanonResult CanonicalSearchFromRoot(const WordIncidence& incidence,
                                    CanonState& s,
                                    std::uint64_t& canonical_forms,
                                    std::FILE* log_file);

void InitUnitPartitions(ColumnPartition& p, RowPartition& r, int row_count,
                        int column_count);
void CopyColumnPartition(const ColumnPartition& source,
                         ColumnPartition& destination);
void CopyRowPartition(const RowPartition& source, RowPartition& destination);
// Fills s.column_cell for the cells of p (reports "ERROR col" for a
// coordinate in no cell).
void ColumnCellIndex(CanonState& s, const ColumnPartition& p);
void RowCellIndex(CanonState& s, const RowPartition& r);

}  // namespace sdcodes
