// The augmentation search: working tables, candidate orbits, extension steps
// and the canonical-augmentation acceptance tests of both variants.
//
// Coordinates of a code of length n are numbered 1..n, coordinate c being
// bit n-c of every Word of standard_rows, dual_rows and the codewords; the
// automorphism generators and the canonical labelling use this numbering.
#pragma once

#include <cstdint>

#include "analysis/analysis_state.h"
#include "state/generator_state.h"

// ----- Working tables and group action -------------------------------------

// The k x n 0/1 matrix (rows 0..k-1, columns 0..n-1 of M) in the centred
// layout: row r holds input row k-1-r, input column j sits at bit
// (n-1-j) + (21-k).  The caller sets L.n and L.k.
void PackLevelRows(GeneratorState& s, LevelCode& L, const GeneratorMatrix& M,
                   int n, int k);

// The analysis of the code in s.analysis under the run's settings and the
// current candidate class; the analysis' distance-8 levels are added to the
// run's count and its selected words become the rows of word_incidence.
AnalysisResult AnalyseRunCode(GeneratorState& s, int k, int n,
                              bool from_matrix);

// Incidence rows 1..W.count of selected_words over coordinates 1..n.
void BuildIncidence(GeneratorState& s, WordIncidence& W, int n);

// The same, and every incidence of selected word i with coordinate j adds
// the word's class label to column_invariants[j-1].
void BuildIncidenceAccumulate(GeneratorState& s, WordIncidence& W, int n);

// action_matrices for every automorphism generator of the code held 1-based
// (standard form) in M.
void ComputeActionMatrices(GeneratorState& s, const GeneratorMatrix& M);

// ----- Candidates and extension steps ---------------------------------------

// One candidate per orbit of admissible a-bit vectors (even weight for
// distance 4, odd weight for distance 6), increasing, into list; at the
// penultimate dimension also the class of each candidate into classes.
void GenerateCandidates(GeneratorState& s, int a, std::int32_t* list,
                        std::int32_t* classes);

inline std::int32_t CandidateCount(const std::int32_t* list) {
  return list[kCandidateCountIndex];
}

// The second generator form of the code in standard_rows[0 .. m-1], whose
// row i has its identity bit at m+i: dual_rows[c] (c < m) has bit c and the
// bits m+i of the rows i that contain bit c.
void DualRowsFromStandard(GeneratorState& s, int m);

// Builds the extension of the code of dimension k, length n (a copy of which
// is in L) by candidate y: distance 4 an [n+4, k+2] code, distance 6 an
// [n+2, k+1] code.  L, M, standard_rows and dual_rows then hold it.
void BuildAugmentedCode(GeneratorState& s, LevelCode& L, GeneratorMatrix& M,
                        Word y, int k, int n);
void BuildAugmentedCodeD4(GeneratorState& s, LevelCode& L, GeneratorMatrix& M,
                          Word y, int k, int n);
void BuildAugmentedCodeD6(GeneratorState& s, LevelCode& L, GeneratorMatrix& M,
                          Word y, int k, int n);

// Distance-6 candidate classes at the penultimate dimension.
void PrepareClasses(GeneratorState& s, int a);
void MarkSyndromeSums(GeneratorState& s, int limit, std::int32_t acc,
                      int start, int level);
void ClassifyCandidate(GeneratorState& s, std::int32_t v);

// ----- Acceptance tests -------------------------------------------------------

// The canonical-augmentation test of the extended code in M (and in
// standard_rows / dual_rows).  true = keep the code.
bool AcceptAugmentation(GeneratorState& s, GeneratorMatrix& M);

// Shared first steps: counter and progress line (every `interval` tests).
void CountAndReportProgress(GeneratorState& s, std::uint64_t interval);
// "ERRORNUM" with the failure code when the canonical search of the
// extension did not complete (the test goes on with what it left).
void ReportSearchFailure(GeneratorState& s);

// Distance 4.
bool AcceptAugmentationD4(GeneratorState& s, GeneratorMatrix& M);
void ChooseParentQuad(GeneratorState& s, const GeneratorMatrix& M);
// Traverses the orbit of the ordered tuple (N-1, N, 1, 2) under the
// generators until an image puts the glue pair onto the first two and the
// identity pair onto the last two coordinates of parent_quad.  Clears every
// mark it set.
bool QuadOrbitReachesParent(GeneratorState& s, int N);
inline std::int64_t QuadIndex(int a, int b, int c, int d) {
  return ((static_cast<std::int64_t>(a) * 44 + b) * 44 + c) * 44 + d;
}

// Distance 6.
bool AcceptAugmentationD6(GeneratorState& s, GeneratorMatrix& M);
void RaiseSupportValues(GeneratorState& s, int n);
void PartitionSupport(GeneratorState& s, int n);
void SortSupportCells(GeneratorState& s);
bool SupportAdmissible(GeneratorState& s, int n);
// false when no defined pair exists (single cell of one coordinate): the
// code is then rejected.
bool ChooseCanonicalPair(GeneratorState& s, int n);
int CompareCanonicalIncidence(GeneratorState& s);

// ----- Per-code processing -----------------------------------------------------

void ExtendCode(GeneratorState& s, int a, GeneratorMatrix& M);

// Distance 6: false when candidate i of dimension a is skipped; otherwise
// sets current_class for the analysis of its extension.
bool SelectCandidateClass(GeneratorState& s, int a, std::int32_t i);
