// Canonical form and automorphism group of the incidence structure held in
// s.search.word_incidence (selected codewords x coordinates).
#pragma once

#include "state/generator_state.h"

// Computes aut_order, aut_generators / aut_generator_count,
// canonical_labelling (= elements of best_leaf_columns), best_leaf_rows,
// best_leaf_columns, orbit_partition, search_ok and search_failure.
// Increments canonical_forms.
void CanonicalSearch(GeneratorState& s);

void InitUnitPartitions(ColumnPartition& p, RowPartition& r, int row_count,
                        int column_count);
void CopyColumnPartition(const ColumnPartition& source,
                         ColumnPartition& destination);
void CopyRowPartition(const RowPartition& source, RowPartition& destination);
// Fills s.canon.column_cell for the cells of p (reports "ERROR col" for a
// coordinate in no cell).
void ColumnCellIndex(GeneratorState& s, const ColumnPartition& p);
void RowCellIndex(GeneratorState& s, const RowPartition& r);
