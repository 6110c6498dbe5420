// The individual steps of the code analysis.  AnalyseCode (analysis/analyse.h)
// is the entry point; these are exposed for the search (which reads some of
// their results) and for the tests.
#pragma once

#include <cstdint>

#include "state/generator_state.h"

// ----- Bit-vector codes and codeword enumeration (enumerate.cpp) -----------

// out[i] = the Word of row i of matrix (columns j < code_length), i < k.
void RowsToWords(GeneratorState& s, const std::int32_t (&matrix)[22][43],
                 Word* out);
// dual_matrix = [B^T | I_k] for code_matrix = [I_k | B].
void BuildDualForm(GeneratorState& s);
// Depth-first sums of standard_rows / dual_rows starting at row r0; rows is
// the number of rows in the sums of this depth.  Every nonzero codeword of
// weight <= max_weight is recorded by exactly one of the two walks.
void EnumerateStandard(GeneratorState& s, Word prefix, int r0, int rows);
void EnumerateDual(GeneratorState& s, Word prefix, int r0, int rows);
// Bookkeeping of one recorded word.  from_dual only selects the MPI log text
// of the minimum-weight list diagnostic.
void RecordCodeword(GeneratorState& s, Word word, int weight,
                    bool from_dual = false);
// Sets the three limits of analysis level l: L1 = l, L2 = l + 1, W = 2l + 2.
void SetLevelLimits(GeneratorState& s, int level);

// ----- Word and column invariants (invariants.cpp) ------------------------
void ColumnCountInvariant(GeneratorState& s);
void ColumnClassVector(GeneratorState& s);
void PairDistanceClassVector(GeneratorState& s);
void PairIntersectionClassVector(GeneratorState& s);
void WordInvariants(GeneratorState& s, Word second_vector);
void RefineVector(GeneratorState& s, Word v, Word& destination);

// ----- Word classes, canonical basis, selected words (classes.cpp) --------
std::int32_t ClassPartition(GeneratorState& s);
void SortWordsByClass(GeneratorState& s);
void BuildBasis(GeneratorState& s);
std::int32_t CollectSelectedWords(GeneratorState& s);

// ----- Weight-4 word test, distance-4 builds (weight4.cpp) -----------------
std::int64_t CountContainedWeight4(GeneratorState& s, Word v);
void FindWeight4Vector(GeneratorState& s);
bool MarkWeight4Words(GeneratorState& s);
