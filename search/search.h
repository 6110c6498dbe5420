// The augmentation search: working tables, candidate orbits, extension steps
// and the canonical-augmentation acceptance tests of both variants.
//
// How the search finds every code exactly once
// --------------------------------------------
// A step extends a code C by a candidate y and marks the new coordinates of
// the extension X: distance 6 adds the identity coordinate 1 and the glue
// coordinate N = n+2 ([n, k] -> [n+2, k+1]); distance 4 adds the weight-4
// word u on the glue pair {N-1, N} and the identity pair {1, 2}
// ([n, k] -> [n+4, k+2]).  Undoing the step on the marked coordinates gives
// back C: the parent of X at that marking.
//
// The canonical parent.  Of all the ways to mark coordinates of X like this,
// one orbit under Aut(X) is called canonical, and its parent is X's
// canonical parent:
// - distance 6: the canonical pair.  The analysis finds a vector fixed by
//   every automorphism (the special vector); the coordinates of its support
//   are grouped into cells by their invariants, the cells are ordered by
//   size and value, and the pair is read off the canonical labelling in that
//   order (accept_d6.cpp);
// - distance 4: the canonical weight-4 word, the greatest in canonical order
//   among the weight-4 words inside the analysis' invariant vector, with
//   its first two coordinates in canonical order as the glue pair
//   (accept_d4.cpp).
// The choice is invariant: the special vector, the invariants, the cells and
// their order are computed from the code alone (weights, distances,
// intersections, never coordinate numbers), and the canonical labelling of
// an equivalent code is the same up to its automorphisms.  So if X' = Xg,
// the canonical marking of X' is g applied to that of X, up to Aut(X').
//
// The acceptance test.  X is kept exactly when its own new marking lies in
// the Aut(X)-orbit of the canonical one: the orbit of the new pair (ordered
// 4-tuple) under the generators is walked until it meets the canonical one.
// Then C is (equivalent to) X's canonical parent.
//
// One candidate per orbit suffices.  Two candidates in one orbit of Aut(C)
// on the candidate vectors give extensions mapped onto each other by a map
// that carries marking onto marking (the automorphism extended by the
// identity on the new coordinates), so they are equivalent as marked codes
// and the test decides alike.  The candidate lists hold the numerically
// smallest member of every orbit (candidates.cpp).
//
// Each class survives exactly once.  At least once: take any X of the class
// and its canonical marking; the parent there is equivalent to one code P
// of the parent list, the equivalence carries the marking to a candidate of
// P, and the representative of that candidate's orbit yields a marked code
// equivalent to (X, canonical marking), which is accepted.  At most once: if
// two accepted codes are equivalent, their new markings are both canonical,
// so an equivalence can be chosen that maps marking onto marking; their
// parents are then equivalent, hence the same code of the list (the list
// holds one code per class), and their candidates lie in one orbit of its
// group, hence are the same candidate.  By induction over the dimensions,
// the codes written at the target dimension are one per class.  A filter on
// the candidates that depends only on a property of the extension's class
// (a dimension-20 run tries only the class-6 candidates of its last step,
// whose extensions have no word of weight 2 or 4) removes whole classes
// and leaves the argument intact.
//
// Codes of a given minimum distance.  A step lowers the minimum distance by
// at most 2: the parent of an extension X of length n+2 is made of the words
// of X that meet the two new coordinates in 00 or 11, with those two
// coordinates removed, so each word of the parent has the weight of a word
// of X or 2 less, and d(parent) >= d(X) - 2.  So the canonical parent of a
// code of the target dimension t with d >= D has d >= D - 2, its canonical
// parent d >= D - 4, and so on: every such code descends, through canonical
// parents, from codes of dimension a with d >= D - 2(t - a)
// (RequiredMinimumDistance).  A run that drops at every dimension a the
// codes below that bound (an input code after its analysis, an extension
// after its analysis and before its canonical search) removes whole classes,
// as d is an invariant, and keeps the canonical parent of every code it
// keeps; by the induction above each class of dimension t with d >= D is
// still written exactly once, and no other class is.  The candidates are
// dropped before their extensions are built, by the words of the parent
// and the syndromes of its coordinates alone (min_distance.cpp: the
// extensions with no word below the bound are those whose candidates solve
// a set of linear equations and avoid the sums of few syndromes, which is
// what the candidate classes test for weights 2 and 4); what that misses,
// the minimum weight from the analysis of the extension catches, before
// its canonical search.  A code whose equations have no solution has no
// extension to keep and is dropped after its own analysis.
//
// The canonical form decides only which representative of each class is
// written; the constants that steer it (split hashes, level invariants,
// word invariants, class order) are named where they are used, each with
// the warning that changing it changes every output file.
//
// Coordinates of a code of length n are numbered 1..n, coordinate c being
// bit n-c of every Word of standard_rows, dual_rows and the codewords; the
// automorphism generators and the canonical labelling use this numbering.
#pragma once

#include <cstdint>
#include <cstdio>

#include "analysis/analysis_state.h"
#include "canon/canon.h"
#include "run/generator_state.h"

namespace sdcodes {

// ----- Working tables and group action -------------------------------------

// The k x n 0/1 matrix (rows 0..k-1, columns 0..n-1 of M) in the centred
// layout: row r holds input row k-1-r, input column j sits at bit
// (n-1-j) + (21-k).  The caller sets L.n and L.k.
void PackLevelRows(LevelCode& L, const GeneratorMatrix& M, int n, int k);

// The analysis of the code in `analysis` under the run's settings and the
// candidate class current_class; the analysis' distance-8 levels are added
// to run.distance8_levels and the number of its selected words, the rows of
// the incidence (BuildIncidence), goes to incidence.count.  known_min_weight:
// the code is known to have no lighter nonzero word (0: nothing is known).
AnalysisResult AnalyseRunCode(AnalysisState& analysis, RunState& run,
                              std::int32_t current_class,
                              WordIncidence& incidence, int k, int n,
                              bool from_matrix, int known_min_weight = 0);

// The incidence row of a word of length n (1 <= n <= 42): coordinate c, bit
// n - c of w, becomes bit c (the bits of w above n are dropped).
Word IncidenceRow(Word w, int n);

// Incidence rows 1..W.count of the analysis' selected_words over
// coordinates 1..n.
void BuildIncidence(const AnalysisState& analysis, WordIncidence& W, int n);

// Every incidence of selected word i (0 .. count-1) with coordinate j adds
// the word's class label to analysis.column_invariants[j-1] (the values of
// the distance-6 support cells).
void AccumulateWordClasses(AnalysisState& analysis, int count, int n);

// search.action_matrices for every automorphism generator of the last
// canonical search (canon), whose code is held 1-based (standard form) in M.
void ComputeActionMatrices(const CanonResult& canon, SearchState& search,
                           const GeneratorMatrix& M);

// ----- Candidates and extension steps ---------------------------------------

// One candidate per orbit of admissible a-bit vectors (even weight for
// distance 4, odd weight for distance 6) under the generator_count
// generators of search.action_matrices, increasing, into list; at the
// penultimate dimension also the class of each candidate into classes
// (distance 6 from the analysis of the code, see PrepareClasses).
// search.current_class is left at the last candidate's class (8: none).
void GenerateCandidates(SearchState& search, AnalysisState& analysis,
                        int generator_count, int penultimate_dimension, int a,
                        std::int32_t* list, std::int32_t* classes,
                        std::FILE* log_file);

inline std::int32_t CandidateCount(const std::int32_t* list) {
  return list[kCandidateCountIndex];
}

// The second generator form of the code in standard_rows[0 .. m-1], whose
// row i has its identity bit at m+i: dual_rows[c] (c < m) has bit c and the
// bits m+i of the rows i that contain bit c.
void DualRowsFromStandard(const Word* standard_rows, Word* dual_rows, int m);

// Builds the extension of the code of dimension k, length n (a copy of which
// is in L) by candidate y: distance 4 an [n+4, k+2] code, distance 6 an
// [n+2, k+1] code.  L, standard_rows, dual_rows (the analysis' row tables,
// which the analysis of the extension reads) and M's size then hold it;
// distance 4 also fills M.entries, distance 6 leaves that to
// FillExtensionMatrixD6 when the extension is accepted.
void BuildAugmentedCode(Word* standard_rows, Word* dual_rows, LevelCode& L,
                        GeneratorMatrix& M, Word y, int k, int n);
void BuildAugmentedCodeD4(Word* standard_rows, Word* dual_rows, LevelCode& L,
                          GeneratorMatrix& M, Word y, int k, int n);
void BuildAugmentedCodeD6(Word* standard_rows, Word* dual_rows, LevelCode& L,
                          GeneratorMatrix& M, Word y, int k, int n);
// The same with the parent's block columns given (ParentColumnsD6 of the
// parent, which ExtendCode forms once for all its candidates): the dual
// rows then follow from the parent's without a transposition.
void BuildAugmentedCodeD6(Word* standard_rows, Word* dual_rows, LevelCode& L,
                          GeneratorMatrix& M, Word y, int k, int n,
                          const Word* parent_columns);
// columns[c], c = 1 .. L.k: the rows r (bit r) of the code L of dimension
// L.k through its column at layout bit LayoutLowestBit(L.k) + c - 1, which
// is column c of the m x m block of S in an extension of L; columns[0] = 0.
void ParentColumnsD6(const LevelCode& L, Word* columns);
// The matrix M.entries (1-based) of an accepted distance-6 extension, of
// dimension M.k and length M.n, from its rows in the layout L.
void FillExtensionMatrixD6(const LevelCode& L, GeneratorMatrix& M);

// The minimum-distance filter at dimension a, whose extensions must have
// minimum distance >= required (> 2), for the code of the last analysis:
// the candidates of the full list whose extensions reach it, in the same
// order (min_distance.cpp), with their classes when penultimate.  Needs
// PrepareClasses and the action tables of GenerateCandidates.
// ListCandidatesReaching enumerates the coset that the words of weight
// required - 2 leave and answers -1 when that is too large to beat the scan
// of the whole space; DropCandidatesBelow filters a full list instead.
std::int32_t ListCandidatesReaching(SearchState& search, AnalysisState& analysis,
                                    int generator_count, int a, int required,
                                    bool penultimate, std::int32_t* list,
                                    std::int32_t* classes);
// `required` when the lists above keep exactly the candidates whose
// extensions reach it (the parent's analysis recorded every word of weight
// required - 2, and the syndrome sums excluded are all those below it, up to
// a bound of 8), else 0.
int ExactlyReachedBound(const AnalysisState& analysis, int required);
std::int32_t DropCandidatesBelow(SearchState& search, const AnalysisState& analysis, int a,
                                 int required, bool penultimate, std::int32_t* list,
                                 std::int32_t* classes);

// Distance-6 candidate classes at the penultimate dimension a: the
// syndromes of the coordinates (from analysis.dual_rows) into
// search.syndrome_table, the marks of their single sums (2) and of their
// triple sums (4) into search.syndrome_marks, and the analysis'
// minimum-weight words shifted into candidate bit order.
void PrepareClasses(SearchState& search, AnalysisState& analysis, int a);
// Marks the sums of acc with one more syndrome syndrome_table[t],
// start <= t <= limit: level 3 marks each as a triple (4) unless it is a
// single (2); level 2 goes on from each at level 3; level 1 marks each as a
// single and goes on at level 2.  PrepareClasses starts at level 2 from
// every single syndrome.
void MarkSyndromeSums(SearchState& search, int limit, std::int32_t acc,
                      int start, int level);
// The class (2, 4 or 6) of candidate v, from the marks and the analysis'
// minimum weight and minimum-weight words.
int ClassifyCandidate(const SearchState& search, const AnalysisState& analysis,
                      std::int32_t v);

// ----- Acceptance tests -------------------------------------------------------

// The canonical-augmentation test of the extended code in M (and in
// standard_rows / dual_rows).  true = keep the code.
bool AcceptAugmentation(GeneratorState& s, GeneratorMatrix& M);

// Shared first steps: counter and progress line (every `interval` tests).
void CountAndReportProgress(RunState& run, std::uint64_t interval);
// "ERRORNUM" with the failure code when the canonical search of the
// extension did not complete (the test goes on with what it left).
void ReportSearchFailure(const CanonResult& canon, std::FILE* log_file);

// Distance 4.
bool AcceptAugmentationD4(GeneratorState& s, GeneratorMatrix& M);
// The eligible weight-4 word (weight4_marks) that reads greatest in the
// canonical order, its coordinates in that order, into parent_quad (all 0
// when no word is eligible).
void ChooseParentQuad(const CanonResult& canon, const AnalysisState& analysis,
                      int n, std::int32_t (&parent_quad)[4]);
// false when the root cells (root_cell, canon/root_cells.h) of the
// extension show that no automorphism can map its new word onto the parent
// quadruple with the glue pair first, so that the test refuses the code
// whatever its canonical search gives.
bool ParentQuadReachable(const AnalysisState& analysis,
                         const std::int32_t* root_cell, int N);
// Traverses the orbit of the ordered tuple (N-1, N, 1, 2) under the
// generators until an image puts the glue pair onto the first two and the
// identity pair onto the last two coordinates of parent_quad.  Clears every
// mark it set.
bool QuadOrbitReachesParent(const CanonResult& canon, SearchState& search,
                            int N);

// Distance 6.
bool AcceptAugmentationD6(GeneratorState& s, GeneratorMatrix& M);
// Diagnostics of these steps go to log_file (null: the console, see
// state/diagnostics.h).
// coordinate_values[j] += 3 * (greatest value) on the support
// (special_flags[j] == 1), which is counted into flagged_count; "inv vec"
// when it has at most min_vector_weight coordinates.
void RaiseSupportValues(SearchState& search, int min_vector_weight, int n,
                        std::FILE* log_file);
// The support cells: the coordinates j with special_flags[j] == 1 grouped
// by values[j], in order of their first coordinate.
void PartitionSupport(const std::int32_t* special_flags,
                      const std::int32_t* values, int n, SupportCells& cells);
// The cells by increasing size, equal sizes by decreasing value.
void SortSupportCells(const SupportCells& cells, SortedCells& sorted,
                      std::FILE* log_file);
// Whether the new coordinates 1 and n can make the canonical pair at all:
// both in the support, and with two or more sorted cells one in each of the
// first two (search.sorted_cells, coordinate_values, special_flags).
bool SupportAdmissible(const SearchState& search, int n, std::FILE* log_file);
// The canonical pair of the labelling into search.canonical_pair; false
// when no defined pair exists (single cell of one coordinate): the code is
// then rejected.
bool ChooseCanonicalPair(const CanonResult& canon, SearchState& search, int n,
                         std::FILE* log_file);
// false when the root cells (root_cell, canon/root_cells.h) of the code in
// search show that no automorphism can map {1, n} onto the canonical pair,
// so that the test refuses the code whatever its canonical search gives
// (the sorted cells, values and incidence are those the test has built).
bool CanonicalPairReachable(const SearchState& search,
                            const std::int32_t* root_cell, int n);
// The canonical incidence of the stored reference code against that of the
// last search (canon): kSame, or kGreater when the reference reads greater
// (the values are those of the "ERROCOMP" diagnostic).
LeafOrder CompareCanonicalIncidence(const SearchState& search,
                              const CanonState& canon);

// ----- Per-code processing -----------------------------------------------------

void ExtendCode(GeneratorState& s, int a, GeneratorMatrix& M);

// Distance 6: false when candidate i of dimension a is skipped; otherwise
// sets current_class for the analysis of its extension (or leaves it as it
// is), from the run's target and penultimate dimensions and the classes of
// the last step's candidates.
bool SelectCandidateClass(int target_dimension, int penultimate_dimension,
                          const std::int32_t* classes, int a, std::int32_t i,
                          std::int32_t& current_class);

// The minimum-distance filter (search.min_distance = D; 0 or 2: none), see
// the top of this file.  The least minimum distance of a code of dimension
// a that may still have descendants of dimension target_dimension with
// minimum distance >= D.
constexpr int RequiredMinimumDistance(int min_distance, int target_dimension, int a) {
  return min_distance - 2 * (target_dimension - a);
}
// The values of D a run to target dimension t takes: even, from 2 (every
// code) to 2 floor(t/4) + 2 but at least 8 (no self-dual code of length 42
// or less has a larger minimum distance, so a larger D finds nothing); for
// t = 20, whose last step tries only class-6 candidates
// (SelectCandidateClass), from 6.
constexpr int SmallestMinimumDistance(int target_dimension) {
  return target_dimension == 20 ? 6 : 2;
}
constexpr int LargestMinimumDistance(int target_dimension) {
  return 2 * (target_dimension / 4) + 2 > 8 ? 2 * (target_dimension / 4) + 2 : 8;
}
constexpr bool MinimumDistanceAllowed(int min_distance, int target_dimension) {
  return min_distance % 2 == 0 && min_distance >= SmallestMinimumDistance(target_dimension) &&
         min_distance <= LargestMinimumDistance(target_dimension);
}
// The minimum distance of the code of the last analysis that answered ok:
// its last level records every word up to the level's weight bound, and
// those words span the code, so the lightest of them has the minimum
// weight.  0 for a code of dimension 0.
int AnalysedMinimumDistance(const AnalysisState& analysis);
// false when the code of dimension a that the last analysis accepted is
// below the filter's bound: neither it nor any code built from it is kept.
// A code of dimension a below the target must moreover have some
// extension that reaches the next bound: false when the equations of such
// extensions (min_distance.cpp) have no solution, or when their few
// solutions are all excluded syndrome sums (the syndrome marks of search
// are then rewritten).  search.min_distance is the filter's D.
bool MayReachMinimumDistance(SearchState& search, const AnalysisState& analysis,
                             int target_dimension, int a);

}  // namespace sdcodes
