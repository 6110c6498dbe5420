// Per-input-code processing and the (distance 6: recursive) extension loop.
#include "search/process.h"

#include <cstdio>

#include "analysis/analyse.h"
#include "canon/canon.h"
#include "large/large.h"
#include "large/mass.h"
#include "run/output_files.h"
#include "run/progress.h"
#include "run/self_dual.h"
#include "search/search.h"
#include "state/checks.h"

namespace sdcodes {

void ProcessInputCode(GeneratorState& s) { ProcessInputCodePiece(s, kWholeTree); }

void ProcessInputCodePiece(GeneratorState& s, const SearchPiece& piece) {
  GeneratorMatrix& M = s.run.current_matrix;
  s.search.walk.piece = piece;
  s.search.walk.input_dimension = M.k;
  const int k = M.k;
  const int n = M.n;
  if (k < 1 || k > 20 || n != 2 * k) {
    // The centred layout and the candidate tables hold dimensions up to 20.
    std::printf("\nERROR: code [%d, %d] cannot be extended\n", n, k);
    return;
  }

  PackLevelRows(s.search.level_codes[k], M, n, k);
  s.search.level_codes[k].n = n;
  s.search.level_codes[k].k = k;
  for (int r = 0; r < k; ++r)
    for (int c = 0; c < n; ++c) s.analysis.code_matrix[r][c] = M.entries[r][c];

  const AnalysisResult analysis = AnalyseRunCode(s.analysis, s.run, s.search.current_class,
                                                 s.search.word_incidence, k, n, true);
  if (!analysis.ok) return;
  if (!MayReachMinimumDistance(s.search, s.analysis, s.run.target_dimension, k))
    return;
  s.search.word_incidence.length = n;
  BuildIncidence(s.analysis, s.search.word_incidence, n);
  const CanonResult canon =
      CanonicalSearch(s.search.word_incidence, s.canon, s.run.canonical_forms, s.run.log_file);

  // From here on the matrix is held 1-based.
  for (int r = k; r >= 1; --r)
    for (int c = n; c >= 1; --c) M.entries[r][c] = M.entries[r - 1][c - 1];
  for (int r = 0; r <= k; ++r) M.entries[r][0] = 0;
  for (int c = 0; c <= n; ++c) M.entries[0][c] = 0;

  ComputeActionMatrices(canon, s.search, M);
  ExtendCode(s, k, M);
}

namespace {

// Narrows the candidates first..last of the level `depth` levels below the
// input code to those of the piece.
void PieceRange(const SearchPiece& piece, int depth, std::int32_t& first,
                std::int32_t& last) {
  if (depth < piece.fixed) {
    const std::int32_t only = piece.path[depth];
    first = only;
    if (only > last) first = last + 1;  // not in the list: nothing to do
    else last = only;
  } else if (depth == piece.fixed) {
    if (piece.first > first) first = piece.first;
    if (piece.last < last) last = piece.last;
  }
}

void OutputCode(GeneratorState& s, GeneratorMatrix& M) {
  if constexpr (kDistance4) s.run.inequivalent_codes += 1;
  WeightDistribution(s.analysis, M.k, M.n);
  IncrementLarge(s.run.code_number);
  AccumulateMass(s, s.mass.n_factorial, s.canon.aut_order, s.analysis.weight_counts);
  WriteCodeRecord(s);
}

}  // namespace

// Which candidates of dimension a are tried, and with which class value the
// analysis of the extension starts.  Only for a target of dimension 20 does
// the class of a last-step candidate matter: then only class-6 candidates
// (those that cannot create a word of weight 2 or 4) are tried.
bool SelectCandidateClass(int target_dimension, int penultimate_dimension,
                          const std::int32_t* classes, int a, std::int32_t i,
                          std::int32_t& current_class) {
  const int P = penultimate_dimension;
  const bool target20 = target_dimension == 20;
  if (a == P && classes[i] != 6) {
    if (target20) return false;
    current_class = 2;
  } else if (!target20) {
    current_class = 2;
  } else if (a == P) {
    current_class = classes[i];
  }
  return true;
}

void ExtendCode(GeneratorState& s, int a, GeneratorMatrix& M) {
  if (a == s.run.target_dimension) {
    s.run.inequivalent_codes += 1;
    return;
  }
  std::int32_t* list = s.search.candidate_lists[a];
  GenerateCandidates(s.search, s.analysis, s.canon.aut_generator_count,
                     s.run.penultimate_dimension, a, list, s.search.candidate_lists[0],
                     s.run.log_file);
  const std::int32_t count = list[kCandidateCountIndex];
  Word* const parent_columns = s.search.parent_columns[a];
  if constexpr (kDistance6) ParentColumnsD6(s.search.level_codes[a], parent_columns);
  SearchWalk& walk = s.search.walk;
  std::int32_t first = 1;
  walk.end[a] = count;
  PieceRange(walk.piece, a - walk.input_dimension, first, walk.end[a]);
  // end[a] is read afresh every time: the poll may give candidates away.
  for (std::int32_t i = first; i <= walk.end[a]; ++i) {
    if (PollRun()) return;  // stopped by a signal: unwind, the run drops this code
    walk.current[a] = i;
    if (walk.poll != nullptr) walk.poll(s, a);
    if constexpr (kDistance6) {
      if (!SelectCandidateClass(s.run.target_dimension, s.run.penultimate_dimension,
                                s.search.candidate_lists[0], a, i, s.search.current_class))
        continue;
    }
    // Each candidate starts from a fresh copy of the parent; a recursive
    // call below only touches deeper levels.
    s.search.level_codes[a + 1] = s.search.level_codes[a];
    const Word y = static_cast<Word>(static_cast<std::uint32_t>(list[i]));
    const LevelCode& parent = s.search.level_codes[a];
    if constexpr (kDistance4)
      BuildAugmentedCodeD4(s.analysis.standard_rows, s.analysis.dual_rows,
                           s.search.level_codes[a + 1], M, y, parent.k, parent.n);
    else
      BuildAugmentedCodeD6(s.analysis.standard_rows, s.analysis.dual_rows,
                           s.search.level_codes[a + 1], M, y, parent.k, parent.n,
                           parent_columns);
    if (!AcceptAugmentation(s, M)) continue;
    SDCODES_CHECK(SpansSelfDualCode(s.search.level_codes[a + 1].rows, M.k, M.n),
                  "an accepted code is self-dual");
    if (M.k == s.run.target_dimension) OutputCode(s, M);
    if constexpr (kDistance6) ExtendCode(s, M.k, M);
  }
}

bool SplitOffPart(SearchWalk& walk, int a, SearchPiece& part) {
  for (int b = walk.input_dimension; b <= a; ++b) {
    const std::int32_t rest = walk.end[b] - walk.current[b];
    if (rest < 1) continue;
    const std::int32_t given = (rest + 1) / 2;
    part.fixed = b - walk.input_dimension;
    part.first = walk.end[b] - given + 1;
    part.last = walk.end[b];
    for (int j = 0; j < part.fixed; ++j) part.path[j] = walk.current[walk.input_dimension + j];
    walk.end[b] -= given;
    return true;
  }
  return false;
}

}  // namespace sdcodes
