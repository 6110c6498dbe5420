// Canonical-augmentation acceptance test of the distance-6 step.
//
// An extension X of C has the two new coordinates 1 (identity column of the
// new row) and N (the glue column).  The canonical pair of X is read from the
// support of the automorphism-invariant special vector: its coordinates are
// grouped into cells by their invariants, the cells ordered by size and
// value, and the pair taken in canonical order.  X is kept when an
// automorphism maps {1, N} onto that pair.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "analysis/analyse.h"
#include "canon/canon.h"
#include "canon/root_cells.h"
#include "large/large.h"
#include "run/console.h"
#include "search/search.h"
#include "search/tuple_orbit.h"

namespace sdcodes {

void RaiseSupportValues(SearchState& search, int min_vector_weight, int n,
                        std::FILE* log_file) {
  std::int32_t m = 0;
  for (int j = 1; j <= n; ++j)
    if (search.coordinate_values[j] > m) m = search.coordinate_values[j];
  int f = 0;
  for (int j = 1; j <= n; ++j)
    if (search.special_flags[j] == 1) ++f;
  if (f < min_vector_weight + 1) {
    char text[32];
    std::snprintf(text, sizeof text, "%d inv vec", f);
    ReportDiagnostic(log_file, text, 1, text);
  }
  // Lift the support above every other value, so that cells of the support
  // never merge with coordinates outside it.
  for (int j = 1; j <= n; ++j)
    if (search.special_flags[j] == 1) search.coordinate_values[j] += 3 * m;
  search.flagged_count = f;
}

void PartitionSupport(const std::int32_t* special_flags, const std::int32_t* values, int n,
                      SupportCells& cells) {
  for (int j = 1; j <= n; ++j) cells.assigned[j] = special_flags[j] == 1 ? 0 : 1;
  cells.count = 0;
  for (int j = 1; j <= n; ++j) {
    if (cells.assigned[j]) continue;
    const int t = ++cells.count;
    cells.value[t] = values[j];
    cells.size[t] = 1;
    cells.assigned[j] = 1;
    for (int i = j + 1; i <= n; ++i)
      if (!cells.assigned[i] && values[i] == cells.value[t]) {
        cells.size[t] += 1;
        cells.assigned[i] = 1;
      }
  }
}

void SortSupportCells(const SupportCells& cells, SortedCells& sorted, std::FILE* log_file) {
  bool taken[44] = {};
  sorted.count = cells.count;
  for (int t = 1; t <= cells.count; ++t) {
    int choice = 0;
    for (int c = 1; c <= cells.count; ++c) {
      if (taken[c]) continue;
      if (choice == 0 || cells.size[c] < cells.size[choice] ||
          (cells.size[c] == cells.size[choice] && cells.value[c] > cells.value[choice]))
        choice = c;
    }
    if (choice == 0) {
      ReportDiagnostic(log_file, "ERROR min\n", 1, "ERROR min \n");
      continue;
    }
    taken[choice] = true;
    sorted.value[t] = cells.value[choice];
    sorted.size[t] = cells.size[choice];
  }
}

bool SupportAdmissible(const SearchState& search, int n, std::FILE* log_file) {
  const SortedCells& sorted = search.sorted_cells;
  int total = 0;
  for (int t = 1; t <= sorted.count; ++t) total += sorted.size[t];
  if (total != search.flagged_count) ReportDiagnostic(log_file, "ERROR invt", 1, "ERROR invt");
  // Both new coordinates must lie in the support.
  if (search.special_flags[1] == 0 || search.special_flags[n] == 0) return false;
  if (sorted.count >= 2) {
    const std::int32_t v1 = sorted.value[1], v2 = sorted.value[2];
    const std::int32_t first = search.coordinate_values[1], last = search.coordinate_values[n];
    if (first != v1 && first != v2) return false;
    if (last != v1 && last != v2) return false;
    if (last == first) return false;
  }
  return true;
}

namespace {

// Position after `after` (0 = from the start) whose coordinate, in canonical
// order, has the given value; 0 if none.
int NextPositionWithValue(const std::int32_t* labelling, const std::int32_t* values, int n,
                          int after, std::int32_t value) {
  for (int c = after + 1; c <= n; ++c)
    if (values[labelling[c]] == value) return c;
  return 0;
}

bool SameIncidenceColumns(const WordIncidence& W, int x, int y) {
  for (int i = 1; i <= W.count; ++i)
    if (Incident(W, i, x) != Incident(W, i, y)) return false;
  return true;
}

}  // namespace

bool ChooseCanonicalPair(const CanonResult& canon, SearchState& search, int n,
                         std::FILE* log_file) {
  const SortedCells& sorted = search.sorted_cells;
  const std::int32_t* labelling = canon.canonical_labelling;
  const std::int32_t* values = search.coordinate_values;
  if (sorted.count < 1) return false;
  if (sorted.count == 1) {
    const std::int32_t v1 = sorted.value[1];
    const int c1 = NextPositionWithValue(labelling, values, n, 0, v1);
    if (c1 == 0) return false;
    const int c2 = NextPositionWithValue(labelling, values, n, c1, v1);
    // A single cell of one coordinate defines no pair: the code is refused.
    if (c2 == 0) return false;
    search.canonical_pair[0] = labelling[c1];
    search.canonical_pair[1] = labelling[c2];
    if (SameIncidenceColumns(search.word_incidence, search.canonical_pair[0],
                             search.canonical_pair[1])) {
      const int c3 = NextPositionWithValue(labelling, values, n, c2, v1);
      if (c3 != 0)
        search.canonical_pair[1] = labelling[c3];
      else
        ReportDiagnostic(log_file, "ERROR ok3", 1, "ERROR ok3");
    }
    return true;
  }
  const int c1 = NextPositionWithValue(labelling, values, n, 0, sorted.value[1]);
  const int c2 = NextPositionWithValue(labelling, values, n, 0, sorted.value[2]);
  if (c1 == 0 || c2 == 0) return false;
  search.canonical_pair[0] = labelling[c1];
  search.canonical_pair[1] = labelling[c2];
  return true;
}

namespace {

// Least root cell (first position, see canon/root_cells.h) above `after`
// holding a coordinate of the given value; 0 if none.
int FirstCellWithValue(const std::int32_t* root_cell, const std::int32_t* values, int n,
                       int after, std::int32_t value) {
  int best = 0;
  for (int j = 1; j <= n; ++j)
    if (values[j] == value && root_cell[j] > after && (best == 0 || root_cell[j] < best))
      best = root_cell[j];
  return best;
}

}  // namespace

// The canonical labelling lists the root cells in order, each as one block,
// and every automorphism the search finds maps each root cell onto itself
// (canon/root_cells.h).  ChooseCanonicalPair takes the first position of
// the labelling whose coordinate has a given value; that position lies in
// the first root cell holding a coordinate of that value, whatever the
// order inside the cells, so the root cells of the canonical pair (p1, p2)
// are known before the search.  The code is kept only when an automorphism
// maps {p1, p2} onto {1, n}, so 1 and n must lie in the root cells of p1
// and p2, one in each.  This holds whether or not the values are constant
// on the root cells.
// - Two or more sorted cells: p1, p2 are the first coordinates of values
//   v1, v2; their cells are the first root cells with those values.
// - One sorted cell (value v1): p1 is the first coordinate of value v1, in
//   the first root cell A with value v1.  p2 is the next one: in A when A
//   holds two or more coordinates of value v1, else in the next root cell B
//   with value v1.  When p1, p2 have equal incidence columns, p2 moves on to
//   the third coordinate of value v1; equal columns share a root cell, so
//   this happens only when A holds two (then p2 is in B) or more (then in A)
//   such coordinates, and with exactly two it is decided by those two
//   coordinates, known before the search.  Without a B the search reports
//   "ERROR ok3": that case is left to the search.
// A refusal here is a refusal of the full test, and what the test prints
// after the search does not depend on the search being run: the search
// cannot fail ("ERRORNUM": no more than n - 1 < 50 levels and
// n - 1 < kMaxGenerators stored generators, each merging two orbits), and
// the orbit check prints only when the invariants and the group disagree,
// which no correct run does.  The reference code's searches are never
// skipped (see AcceptAugmentationD6).  Only the search's own notes about
// its tree ("ERROR Faund", printed once in a classification to length 32)
// would be missing for a skipped code; in the classifications compared
// with and without the refusal (to length 34) none belongs to one.
bool CanonicalPairReachable(const SearchState& search, const std::int32_t* root_cell, int n) {
  const SortedCells& sorted = search.sorted_cells;
  const std::int32_t* values = search.coordinate_values;
  if (sorted.count < 1) return true;  // not admissible; left to the full test
  int first = 0, second = 0;
  if (sorted.count >= 2) {
    first = FirstCellWithValue(root_cell, values, n, 0, sorted.value[1]);
    second = FirstCellWithValue(root_cell, values, n, 0, sorted.value[2]);
  } else {
    const std::int32_t v1 = sorted.value[1];
    first = FirstCellWithValue(root_cell, values, n, 0, v1);
    int in_first = 0, x = 0, y = 0;
    for (int j = 1; j <= n; ++j)
      if (values[j] == v1 && root_cell[j] == first) {
        ++in_first;
        if (x == 0) x = j; else if (y == 0) y = j;
      }
    const int next = FirstCellWithValue(root_cell, values, n, first, v1);
    if (in_first >= 3) {
      second = first;
    } else if (in_first == 2) {
      if (!SameIncidenceColumns(search.word_incidence, x, y))
        second = first;
      else if (next != 0)
        second = next;
      else
        return true;  // "ERROR ok3": left to the search
    } else {
      if (next == 0) return false;  // no second coordinate: no pair
      second = next;
    }
  }
  if (first == 0 || second == 0) return true;  // cannot happen; left to the search
  const int a = root_cell[1], b = root_cell[n];
  return (a == first && b == second) || (a == second && b == first);
}

LeafOrder CompareCanonicalIncidence(const SearchState& search, const CanonState& canon) {
  const int rows = search.reference_rows.element_count;
  const int columns = search.reference_columns.element_count;
  for (int i = 1; i <= rows; ++i) {
    const int ref_row = search.reference_rows.elements[i];
    const int cur_row = canon.best_leaf_rows.elements[i];
    for (int c = 1; c <= columns; ++c) {
      const bool ref = Incident(search.reference_incidence, ref_row, search.reference_columns.elements[c]);
      const bool cur = Incident(search.word_incidence, cur_row, canon.canonical_labelling[c]);
      if (ref != cur) return ref > cur ? LeafOrder::kGreater : LeafOrder::kSmaller;
    }
  }
  return LeafOrder::kSame;
}

namespace {

// Coordinates of one orbit must have equal invariants; a difference means
// the canonical search and the invariants disagree.  Reported once per code.
void CheckOrbitConsistency(CanonState& canon, const SearchState& search, int n,
                           std::uint64_t canonical_forms, std::FILE* log_file) {
  ColumnCellIndex(canon, canon.orbit_partition);
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j)
      if (canon.column_cell[i] == canon.column_cell[j] &&
          search.coordinate_values[i] != search.coordinate_values[j]) {
        char console[64], log[64];
        std::snprintf(console, sizeof console, "ERRORAUT%" PRIu64 " 0\n", canonical_forms);
        // The log text has always been printed with "%ull": a 32-bit
        // unsigned value followed by the letters "ll".
        std::snprintf(log, sizeof log, "ERRORAUT %ull %ull \n\n  ",
                      static_cast<unsigned>(canonical_forms), 0u);
        ReportDiagnostic(log_file, console, 2, log);
        return;
      }
}

// One known code (|Aut| = 5992989327360 with weight counts 1, 49, 184) must
// always give the same canonical incidence: a regression check of the
// canonical form across the run.
bool MayBeReferenceCode(const AnalysisState& analysis) {
  return analysis.weight_counts[2] == 1 && analysis.weight_counts[4] == 49 &&
         analysis.weight_counts[6] == 184;
}

void CheckReferenceCode(const AnalysisState& analysis, const CanonState& canon,
                        SearchState& search, std::FILE* log_file) {
  if (!MayBeReferenceCode(analysis)) return;
  // The reference code's group order, built once on the first call (a
  // number owns its digits, so the check allocates nothing after that).
  static const Large reference = [] {
    Large order;
    StrToNum(order, "5992989327360");
    return order;
  }();
  if (LargeEqual(reference, canon.aut_order)) {
    search.reference_count += 1;
    if (search.reference_count == 1) {
      search.reference_incidence.count = search.word_incidence.count;
      search.reference_incidence.length = search.word_incidence.length;
      for (int i = 0; i <= search.word_incidence.count && i <= kMaxStoredWords; ++i)
        search.reference_incidence.rows[i] = search.word_incidence.rows[i];
      CopyColumnPartition(canon.best_leaf_columns, search.reference_columns);
      CopyRowPartition(canon.best_leaf_rows, search.reference_rows);
    } else {
      const LeafOrder order = CompareCanonicalIncidence(search, canon);
      if (order != LeafOrder::kSame) {
        const int r = static_cast<int>(order);
        char console[32], log[32];
        std::snprintf(console, sizeof console, "ERROCOMP%d\n", r);
        std::snprintf(log, sizeof log, "ERROCOMP %d \n", r);
        ReportDiagnostic(log_file, console, 1, log);
      }
    }
  }
}

}  // namespace

bool AcceptAugmentationD6(GeneratorState& s, GeneratorMatrix& M) {
  const int n = M.n;
  CountAndReportProgress(s.run, 100000);

  const AnalysisResult analysis =
      AnalyseRunCode(s.analysis, s.run, s.search.current_class, s.search.word_incidence, M.k,
                     M.n, false, s.search.candidate_reach[M.k - 1]);
  if (!analysis.ok) return false;
  // The minimum-distance filter refuses whole classes, so before the search.
  if (!MayReachMinimumDistance(s.search, s.analysis, s.run.target_dimension, M.k))
    return false;
  // The values need the class labels of the selected words; the incidence
  // itself only the codes that pass SupportAdmissible, most do not.
  AccumulateWordClasses(s.analysis, s.search.word_incidence.count, n);

  int flagged = 0;
  for (int j = 1; j <= n; ++j) {
    s.search.coordinate_values[j] = s.analysis.column_invariants[j - 1];
    s.search.special_flags[j] = static_cast<std::int32_t>((analysis.special_vector >> (n - j)) & 1);
    flagged += s.search.special_flags[j];
  }
  if (flagged <= s.analysis.min_vector_weight) {
    ReportDiagnostic(s, "ERROR tt\n", 2, "ERROR tt \n");
    for (int j = 1; j <= n; ++j) s.search.special_flags[j] = 1 - s.search.special_flags[j];
  }
  s.search.word_incidence.length = n;

  RaiseSupportValues(s.search, s.analysis.min_vector_weight, n, s.run.log_file);
  PartitionSupport(s.search.special_flags, s.search.coordinate_values, n,
                   s.search.support_cells);
  SortSupportCells(s.search.support_cells, s.search.sorted_cells, s.run.log_file);
  if (!SupportAdmissible(s.search, n, s.run.log_file)) return false;
  BuildIncidence(s.analysis, s.search.word_incidence, n);

  // Refuse without the search when the root cells already exclude {1, n}
  // (CanonicalPairReachable).  Codes that may be the reference code are
  // always searched, so that its check meets every occurrence as before.
  const bool root_known = !s.search.full_searches && !MayBeReferenceCode(s.analysis);
  if (root_known) {
    RootColumnCells(s.search.word_incidence, s.canon, s.search.root_cells, s.run.log_file);
    if (!CanonicalPairReachable(s.search, s.search.root_cells, n)) return false;
  }

  // The search starts from the root partition just computed, if it was.
  const CanonResult canon =
      root_known ? CanonicalSearchFromRoot(s.search.word_incidence, s.canon,
                                           s.run.canonical_forms, s.run.log_file)
                 : CanonicalSearch(s.search.word_incidence, s.canon,
                                   s.run.canonical_forms, s.run.log_file);
  ReportSearchFailure(canon, s.run.log_file);
  CheckOrbitConsistency(s.canon, s.search, n, s.run.canonical_forms, s.run.log_file);
  CheckReferenceCode(s.analysis, s.canon, s.search, s.run.log_file);

  if (!ChooseCanonicalPair(canon, s.search, n, s.run.log_file)) return false;
  const int p1 = s.search.canonical_pair[0], p2 = s.search.canonical_pair[1];
  bool accepted = (p1 == 1 && p2 == n) || (p2 == 1 && p1 == n);

  if (!accepted) {
    // Orbit of the ordered canonical pair under the automorphism group.
    const int start[2] = {p1, p2};
    const OrbitWalk walk = WalkTupleOrbit(
        canon.aut_generators, canon.aut_generator_count, start,
        s.search.pair_queue, s.search.pair_queue_size, s.search.pair_marks,
        [n](const int (&p)[2]) {
          return (p[0] == 1 && p[1] == n) || (p[0] == n && p[1] == 1);
        });
    if (walk == OrbitWalk::kOverflow) {
      // Cannot happen: an orbit of ordered pairs has at most 42 x 41
      // members.
      std::printf("\nERROR: pair orbit larger than its table\n");
      return false;
    }
    accepted = walk == OrbitWalk::kReached;
  }
  if (!accepted) return false;
  FillExtensionMatrixD6(s.search.level_codes[M.k], M);

  // The accepted code is extended further: its group acts on the next
  // candidates.
  if (M.k < s.run.target_dimension) ComputeActionMatrices(canon, s.search, M);
  return true;
}

}  // namespace sdcodes
