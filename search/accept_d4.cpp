// Canonical-augmentation acceptance test of the distance-4 step.
//
// Every extension X of C carries the weight-4 word u on its four new
// coordinates: the glue pair {N-1, N} and the identity pair {1, 2} of the two
// new rows.  X is kept exactly when some automorphism of X maps u onto the
// canonical weight-4 word of X (chosen from the canonical labelling among the
// eligible words), with the glue pair going onto the first two coordinates of
// that word.  Then X is the canonical child of its parent, and of all
// extensions of inequivalent parents exactly one per class survives.
#include <cinttypes>
#include <cstdio>

#include "analysis/analyse.h"
#include "canon/canon.h"
#include "canon/root_cells.h"
#include "run/console.h"
#include "search/search.h"
#include "search/tuple_orbit.h"

namespace sdcodes {

void CountAndReportProgress(RunState& run, std::uint64_t interval) {
  run.generated_codes += 1;
  if (!run.mpi_program && run.generated_codes % interval == 0) {
    std::printf("Partial result:  Current matrix: %" PRId64 "\n", run.matrix_number);
    std::printf("  Generated codes: %" PRIu64 ",  Canonical form: %" PRIu64
                ",  Inequivalent codes: %" PRIu64 "\n\n",
                run.generated_codes, run.canonical_forms, run.inequivalent_codes);
    std::fflush(stdout);
  }
}

void ReportSearchFailure(const CanonResult& canon, std::FILE* log_file) {
  if (canon.search_ok != 0) return;
  char console[48], log[48];
  const int failure = static_cast<int>(canon.search_failure);
  std::snprintf(console, sizeof console, "ERRORNUM%d\n", failure);
  std::snprintf(log, sizeof log, kDistance4 ? "ERRORNUM %d \n" : "ERRORNUM %d \n\n", failure);
  ReportDiagnostic(log_file, console, 1, log);
}

void ChooseParentQuad(const CanonResult& canon, const AnalysisState& analysis, int n,
                      std::int32_t (&parent_quad)[4]) {
  // Reading a word in canonical order position by position and preferring
  // the first 1 is the same as comparing the numbers whose bit n-p is set
  // for every position p of the word's support.
  int position[44] = {};
  for (int p = 1; p <= n; ++p) {
    const int x = canon.canonical_labelling[p];
    if (x >= 1 && x <= 43) position[x] = p;
  }
  Word best = 0;
  const int count = analysis.weight4_count <= kWeight4Capacity ? analysis.weight4_count : kWeight4Capacity;
  for (int i = 1; i <= count; ++i) {
    if (analysis.weight4_marks[i] != 1) continue;
    Word key = 0;
    Word u = analysis.weight4_words[i];
    while (u != 0) {
      const int b = __builtin_ctzll(u);
      u &= u - 1;
      const int x = n - b;  // coordinate of bit b
      if (x >= 1 && x <= n && position[x] != 0) key |= Word{1} << (n - position[x]);
    }
    if (key > best) best = key;
  }
  for (int t = 0; t < 4; ++t) parent_quad[t] = 0;
  int t = 0;
  for (int p = 1; p <= n && t < 4; ++p)
    if ((best >> (n - p)) & 1) parent_quad[t++] = canon.canonical_labelling[p];
}

// ChooseParentQuad reads the eligible words in the canonical labelling,
// which lists the root cells in order, each as one block; every
// automorphism the search finds maps each root cell onto itself
// (canon/root_cells.h).  The word that reads greatest holds the coordinate
// S1 at the first position of the labelling met by any eligible word, and
// S1 lies in the first root cell A that meets an eligible word.  Among the
// eligible words through S1 it has the earliest second position: S2 lies in
// the first root cell met by those words outside S1.  The code is kept only
// when an automorphism maps the glue pair onto {S1, S2} and the identity
// pair onto {S3, S4}, all four in root cells from A on.  So one glue
// coordinate must lie in A, the other in the root cell of S2 for some
// candidate S1 in A, and neither identity coordinate before A.  With no
// eligible word the parent quadruple is empty and nothing reaches it.  A
// refusal here is a refusal of the full test, and the test prints nothing
// after the search that could be missed: the search cannot fail (no more
// than N - 1 < 50 levels and N - 1 < kMaxGenerators stored generators, each
// merging two orbits).  Only the search's own notes about its tree ("ERROR
// Faund") would be missing for a skipped code.
bool ParentQuadReachable(const AnalysisState& analysis, const std::int32_t* root_cell, int N) {
  const int count = analysis.weight4_count <= kWeight4Capacity ? analysis.weight4_count : kWeight4Capacity;
  constexpr int kNone = 1 << 30;
  // Coordinates of an eligible word in order of their bits, within 1..N as
  // ChooseParentQuad reads them.
  auto coordinates = [N](Word u, int (&x)[64]) {
    int m = 0;
    while (u != 0) {
      const int b = __builtin_ctzll(u);
      u &= u - 1;
      const int c = N - b;
      if (c >= 1 && c <= N) x[m++] = c;
    }
    return m;
  };
  int first = kNone;
  for (int i = 1; i <= count; ++i) {
    if (analysis.weight4_marks[i] != 1) continue;
    int x[64];
    const int m = coordinates(analysis.weight4_words[i], x);
    for (int t = 0; t < m; ++t)
      if (root_cell[x[t]] < first) first = root_cell[x[t]];
  }
  if (first == kNone) return false;
  const int g1 = root_cell[N - 1], g2 = root_cell[N];
  if (g1 < first || g2 < first || root_cell[1] < first || root_cell[2] < first) return false;
  if (g1 != first && g2 != first) return false;
  // For every candidate S1 (a coordinate of A on an eligible word) the
  // first root cell its eligible words meet outside it.
  int second[44];
  for (int c = 0; c < 44; ++c) second[c] = kNone;
  for (int i = 1; i <= count; ++i) {
    if (analysis.weight4_marks[i] != 1) continue;
    int x[64];
    const int m = coordinates(analysis.weight4_words[i], x);
    for (int t = 0; t < m; ++t) {
      if (root_cell[x[t]] != first) continue;
      for (int o = 0; o < m; ++o)
        if (o != t && root_cell[x[o]] < second[x[t]]) second[x[t]] = root_cell[x[o]];
    }
  }
  for (int c = 1; c <= N; ++c) {
    if (second[c] == kNone) continue;
    if ((g1 == first && g2 == second[c]) || (g2 == first && g1 == second[c])) return true;
  }
  return false;
}

bool AcceptAugmentationD4(GeneratorState& s, GeneratorMatrix& M) {
  const int N = M.n;
  CountAndReportProgress(s.run, 10000);

  const AnalysisResult analysis = AnalyseRunCode(
      s.analysis, s.run, s.search.current_class, s.search.word_incidence, M.k, M.n, false);
  if (!analysis.ok) return false;
  // The incidence only: the class labels summed into the column invariants
  // are the distance-6 support values, which this test does not read.
  BuildIncidence(s.analysis, s.search.word_incidence, N);

  // The automorphism-invariant vector should have a support larger than the
  // analysis' bound; a smaller one points to an inconsistent analysis.
  const Word all = (N >= 64) ? ~Word{0} : ((Word{1} << N) - 1);
  if (__builtin_popcountll(analysis.special_vector & all) <= s.analysis.min_vector_weight)
    ReportDiagnostic(s, "ERROR tt\n", 2, "ERROR tt \n");

  s.search.word_incidence.length = N;
  // Refuse without the search when the root cells already exclude the new
  // word (ParentQuadReachable).
  const bool root_known = !s.search.full_searches;
  if (root_known) {
    RootColumnCells(s.search.word_incidence, s.canon, s.search.root_cells, s.run.log_file);
    if (!ParentQuadReachable(s.analysis, s.search.root_cells, N)) return false;
  }
  // The search starts from the root partition just computed, if it was.
  const CanonResult canon =
      root_known ? CanonicalSearchFromRoot(s.search.word_incidence, s.canon,
                                           s.run.canonical_forms, s.run.log_file)
                 : CanonicalSearch(s.search.word_incidence, s.canon,
                                   s.run.canonical_forms, s.run.log_file);
  ChooseParentQuad(canon, s.analysis, N, s.search.parent_quad);
  ReportSearchFailure(canon, s.run.log_file);

  return QuadOrbitReachesParent(canon, s.search, N);
}

bool QuadOrbitReachesParent(const CanonResult& canon, SearchState& search, int N) {
  std::int32_t flags[44] = {};
  for (int t = 0; t < 4; ++t) {
    const int x = search.parent_quad[t];
    if (x >= 0 && x <= 43) flags[x] = 1;
  }
  const int S1 = search.parent_quad[0], S2 = search.parent_quad[1];
  // An image of distinct coordinates all flagged is parent_quad itself; the
  // glue pair must land on its first two coordinates.
  auto onto_parent = [&](int a, int b, int c, int d) {
    return flags[a] && flags[b] && flags[c] && flags[d] &&
           ((a == S1 && b == S2) || (a == S2 && b == S1));
  };

  // The new word is itself the canonical one, glue pair first.
  if (onto_parent(N - 1, N, 1, 2)) return true;

  // Otherwise look for an automorphism image of the ordered tuple
  // (N-1, N, 1, 2) that puts the glue pair onto {S1, S2} and the identity
  // pair onto {S3, S4}.
  const int start[4] = {N - 1, N, 1, 2};
  const OrbitWalk walk = WalkTupleOrbit(
      canon.aut_generators, canon.aut_generator_count, start,
      search.quad_queue, search.quad_queue_size, search.quad_marks,
      [&](const int (&q)[4]) { return onto_parent(q[0], q[1], q[2], q[3]); });
  if (walk == OrbitWalk::kOverflow) {
    // Cannot happen: the queue holds every ordered 4-tuple of distinct
    // coordinates.  Refuse the code rather than write past the table.
    std::printf("\nERROR: quadruple orbit larger than its table\n");
    return false;
  }
  return walk == OrbitWalk::kReached;
}

bool AcceptAugmentation(GeneratorState& s, GeneratorMatrix& M) {
  if constexpr (kDistance4)
    return AcceptAugmentationD4(s, M);
  else
    return AcceptAugmentationD6(s, M);
}

}  // namespace sdcodes
