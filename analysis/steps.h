// The individual steps of the code analysis.  AnalyseCode (analysis/analyse.h)
// is the entry point; these are exposed for the search (which reads some of
// their results) and for the tests.
#pragma once

#include <cstdint>

#include "analysis/analysis_state.h"

namespace sdcodes {

// ----- Bit-vector codes and codeword enumeration (enumerate.cpp) -----------

// out[i] = the Word of row i of matrix (columns j < code_length), i < k.
void RowsToWords(AnalysisState& s, const std::int32_t (&matrix)[kCodeRows][kColumns],
                 Word* out);
// dual_matrix = [B^T | I_k] for code_matrix = [I_k | B].
void BuildDualForm(AnalysisState& s);
// Depth-first sums of standard_rows / dual_rows starting at row r0; rows is
// the number of rows in the sums of this depth.  Every nonzero codeword of
// weight <= max_weight is recorded by exactly one of the two walks.
void EnumerateStandard(AnalysisState& s, Word prefix, int r0, int rows);
void EnumerateDual(AnalysisState& s, Word prefix, int r0, int rows);
// Bookkeeping of one recorded word.  from_dual only selects the MPI log text
// of the minimum-weight list diagnostic.
void RecordCodeword(AnalysisState& s, Word word, int weight,
                    bool from_dual = false);
// Sets the three limits of analysis level l: L1 = l, L2 = l + 1, W = 2l + 2.
void SetLevelLimits(AnalysisState& s, int level);
// W of level l: every word of weight <= W is recorded at that level.
constexpr int LevelMaxWeight(int level) { return 2 * level + 2; }

// ----- Word and column invariants (invariants.cpp) ------------------------
// By bit position b (bit 0 the least significant): through[b] the number of
// the m words holding b, column_xor[b] their XOR (both zeroed by the caller,
// 64 entries).  ColumnSets uses AVX-512 where the processor has it;
// ColumnSetsPlain is the loop over the set bits (the tests compare them).
void ColumnSets(const Word* words, int m, std::int32_t* through, Word* column_xor);
void ColumnSetsPlain(const Word* words, int m, std::int32_t* through, Word* column_xor);
// sums[b] = the sum of values[i] over the words i holding bit b (64
// entries, zeroed by the caller).
void ColumnValueSums(const Word* words, const std::int32_t* values, int m, std::int64_t* sums);
// cover[i] = the sum of through[b] (64 entries, by bit position) over the
// bits b of words[i].
void WordCovers(const Word* words, int m, const std::int32_t* through, std::int64_t* cover);
// columns[b] bit i = bit b of words[i], for count <= 64 words (64 entries,
// zeroed by the caller): the bit matrix transposed.
void TransposeWords(const Word* words, int count, Word* columns);
void ColumnCountInvariant(AnalysisState& s);
void ColumnClassVector(AnalysisState& s);
// The pair invariants are tried, when cheaper ones leave no vector, only
// for fewer recorded words than these (the limits decide which vector is
// found, and so every written representative: they are part of the output
// format, not tuning).
inline constexpr int kPairDistanceWordLimit = 500;
inline constexpr int kPairIntersectionWordLimit = 150;
// Word invariants from the distances of each word to all others; column
// classes from their sums.  After ColumnCountInvariant on the same words
// (it reads their column counts).
void PairDistanceClassVector(AnalysisState& s);
// Column classes from the distances of the pairs of words through a column
// (fewer than kPairIntersectionWordLimit words).
void PairIntersectionClassVector(AnalysisState& s);
void WordInvariants(AnalysisState& s, Word second_vector);
void RefineVector(AnalysisState& s, Word v, Word& destination);

// ----- Word classes, canonical basis, selected words (classes.cpp) --------
std::int32_t ClassPartition(AnalysisState& s);
void SortWordsByClass(AnalysisState& s);
void BuildBasis(AnalysisState& s);
// True when the recorded words span less than the code and are too few for
// any class diagnostic: then the classes, their order and the basis of this
// level would change nothing (BuildBasis would end below rank k with clean
// class tables), and only basis_rank is set, to the rank of the words.
// False (nothing changed) otherwise.
bool SkipUnspanningLevel(AnalysisState& s);
std::int32_t CollectSelectedWords(AnalysisState& s);

// ----- Weight-4 word test, distance-4 builds (weight4.cpp) -----------------
std::int64_t CountContainedWeight4(AnalysisState& s, Word v);
void FindWeight4Vector(AnalysisState& s);
bool MarkWeight4Words(AnalysisState& s);

}  // namespace sdcodes
