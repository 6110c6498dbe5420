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
#include "large/large.h"
#include "run/console.h"
#include "search/search.h"
#include "search/tuple_orbit.h"

namespace sdcodes {

void RaiseSupportValues(GeneratorState& s, int n) {
  std::int32_t m = 0;
  for (int j = 1; j <= n; ++j)
    if (s.search.coordinate_values[j] > m) m = s.search.coordinate_values[j];
  int f = 0;
  for (int j = 1; j <= n; ++j)
    if (s.search.special_flags[j] == 1) ++f;
  if (f < s.analysis.min_vector_weight + 1) {
    char text[32];
    std::snprintf(text, sizeof text, "%d inv vec", f);
    ReportDiagnostic(s, text, 1, text);
  }
  // Lift the support above every other value, so that cells of the support
  // never merge with coordinates outside it.
  for (int j = 1; j <= n; ++j)
    if (s.search.special_flags[j] == 1) s.search.coordinate_values[j] += 3 * m;
  s.search.flagged_count = f;
}

void PartitionSupport(GeneratorState& s, int n) {
  SupportCells& cells = s.search.support_cells;
  for (int j = 1; j <= n; ++j) cells.assigned[j] = s.search.special_flags[j] == 1 ? 0 : 1;
  cells.count = 0;
  for (int j = 1; j <= n; ++j) {
    if (cells.assigned[j]) continue;
    const int t = ++cells.count;
    cells.value[t] = s.search.coordinate_values[j];
    cells.size[t] = 1;
    cells.assigned[j] = 1;
    for (int i = j + 1; i <= n; ++i)
      if (!cells.assigned[i] && s.search.coordinate_values[i] == cells.value[t]) {
        cells.size[t] += 1;
        cells.assigned[i] = 1;
      }
  }
}

void SortSupportCells(GeneratorState& s) {
  const SupportCells& cells = s.search.support_cells;
  SortedCells& sorted = s.search.sorted_cells;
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
      ReportDiagnostic(s, "ERROR min\n", 1, "ERROR min \n");
      continue;
    }
    taken[choice] = true;
    sorted.value[t] = cells.value[choice];
    sorted.size[t] = cells.size[choice];
  }
}

bool SupportAdmissible(GeneratorState& s, int n) {
  const SortedCells& sorted = s.search.sorted_cells;
  int total = 0;
  for (int t = 1; t <= sorted.count; ++t) total += sorted.size[t];
  if (total != s.search.flagged_count) ReportDiagnostic(s, "ERROR invt", 1, "ERROR invt");
  // Both new coordinates must lie in the support.
  if (s.search.special_flags[1] == 0 || s.search.special_flags[n] == 0) return false;
  if (sorted.count >= 2) {
    const std::int32_t v1 = sorted.value[1], v2 = sorted.value[2];
    const std::int32_t first = s.search.coordinate_values[1], last = s.search.coordinate_values[n];
    if (first != v1 && first != v2) return false;
    if (last != v1 && last != v2) return false;
    if (last == first) return false;
  }
  return true;
}

namespace {

// Position after `after` (0 = from the start) whose coordinate, in canonical
// order, has the given value; 0 if none.
int NextPositionWithValue(const GeneratorState& s, int n, int after, std::int32_t value) {
  for (int c = after + 1; c <= n; ++c)
    if (s.search.coordinate_values[s.canon.canonical_labelling[c]] == value) return c;
  return 0;
}

bool SameIncidenceColumns(const GeneratorState& s, int x, int y) {
  const WordIncidence& W = s.search.word_incidence;
  for (int i = 1; i <= W.count; ++i)
    if (W.rows[i][x] != W.rows[i][y]) return false;
  return true;
}

}  // namespace

bool ChooseCanonicalPair(GeneratorState& s, int n) {
  const SortedCells& sorted = s.search.sorted_cells;
  if (sorted.count < 1) return false;
  if (sorted.count == 1) {
    const std::int32_t v1 = sorted.value[1];
    const int c1 = NextPositionWithValue(s, n, 0, v1);
    if (c1 == 0) return false;
    const int c2 = NextPositionWithValue(s, n, c1, v1);
    // A single cell of one coordinate defines no pair: the code is refused.
    if (c2 == 0) return false;
    s.search.canonical_pair[0] = s.canon.canonical_labelling[c1];
    s.search.canonical_pair[1] = s.canon.canonical_labelling[c2];
    if (SameIncidenceColumns(s, s.search.canonical_pair[0], s.search.canonical_pair[1])) {
      const int c3 = NextPositionWithValue(s, n, c2, v1);
      if (c3 != 0)
        s.search.canonical_pair[1] = s.canon.canonical_labelling[c3];
      else
        ReportDiagnostic(s, "ERROR ok3", 1, "ERROR ok3");
    }
    return true;
  }
  const int c1 = NextPositionWithValue(s, n, 0, sorted.value[1]);
  const int c2 = NextPositionWithValue(s, n, 0, sorted.value[2]);
  if (c1 == 0 || c2 == 0) return false;
  s.search.canonical_pair[0] = s.canon.canonical_labelling[c1];
  s.search.canonical_pair[1] = s.canon.canonical_labelling[c2];
  return true;
}

int CompareCanonicalIncidence(GeneratorState& s) {
  const int rows = s.search.reference_rows.element_count;
  const int columns = s.search.reference_columns.element_count;
  for (int i = 1; i <= rows; ++i) {
    const int ref_row = s.search.reference_rows.elements[i];
    const int cur_row = s.canon.best_leaf_rows.elements[i];
    for (int c = 1; c <= columns; ++c) {
      const std::uint8_t ref = s.search.reference_incidence.rows[ref_row][s.search.reference_columns.elements[c]];
      const std::uint8_t cur = s.search.word_incidence.rows[cur_row][s.canon.canonical_labelling[c]];
      if (ref != cur) return ref > cur ? 1 : 2;
    }
  }
  return 0;
}

namespace {

// Coordinates of one orbit must have equal invariants; a difference means
// the canonical search and the invariants disagree.  Reported once per code.
void CheckOrbitConsistency(GeneratorState& s, int n) {
  ColumnCellIndex(s.canon, s.canon.orbit_partition);
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j)
      if (s.canon.column_cell[i] == s.canon.column_cell[j] &&
          s.search.coordinate_values[i] != s.search.coordinate_values[j]) {
        char console[64], log[64];
        std::snprintf(console, sizeof console, "ERRORAUT%" PRIu64 " 0\n", s.run.canonical_forms);
        // The log text has always been printed with "%ull": a 32-bit
        // unsigned value followed by the letters "ll".
        std::snprintf(log, sizeof log, "ERRORAUT %ull %ull \n\n  ",
                      static_cast<unsigned>(s.run.canonical_forms), 0u);
        ReportDiagnostic(s, console, 2, log);
        return;
      }
}

// One known code (|Aut| = 5992989327360 with weight counts 1, 49, 184) must
// always give the same canonical incidence: a regression check of the
// canonical form across the run.
void CheckReferenceCode(GeneratorState& s) {
  if (s.analysis.weight_counts[2] != 1 || s.analysis.weight_counts[4] != 49 || s.analysis.weight_counts[6] != 184) return;
  Large reference{};
  StrToNum(reference, "5992989327360");
  if (LargeEqual(reference, s.canon.aut_order)) {
    s.search.reference_count += 1;
    if (s.search.reference_count == 1) {
      s.search.reference_incidence.count = s.search.word_incidence.count;
      s.search.reference_incidence.length = s.search.word_incidence.length;
      for (int i = 0; i <= s.search.word_incidence.count && i <= kMaxStoredWords; ++i)
        std::memcpy(s.search.reference_incidence.rows[i], s.search.word_incidence.rows[i], 44);
      CopyColumnPartition(s.canon.best_leaf_columns, s.search.reference_columns);
      CopyRowPartition(s.canon.best_leaf_rows, s.search.reference_rows);
    } else {
      const int r = CompareCanonicalIncidence(s);
      if (r != 0) {
        char console[32], log[32];
        std::snprintf(console, sizeof console, "ERROCOMP%d\n", r);
        std::snprintf(log, sizeof log, "ERROCOMP %d \n", r);
        ReportDiagnostic(s, console, 1, log);
      }
    }
  }
  FreeLarge(reference);
}

}  // namespace

bool AcceptAugmentationD6(GeneratorState& s, GeneratorMatrix& M) {
  const int n = M.n;
  CountAndReportProgress(s, 100000);

  const AnalysisResult analysis = AnalyseRunCode(s, M.k, M.n, false);
  if (!analysis.ok) return false;
  BuildIncidenceAccumulate(s, s.search.word_incidence, n);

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

  RaiseSupportValues(s, n);
  PartitionSupport(s, n);
  SortSupportCells(s);
  if (!SupportAdmissible(s, n)) return false;

  const CanonResult canon = CanonicalSearch(s.search.word_incidence, s.canon,
                                            s.run.canonical_forms, s.run.log_file);
  ReportSearchFailure(s);
  CheckOrbitConsistency(s, n);
  CheckReferenceCode(s);

  if (!ChooseCanonicalPair(s, n)) return false;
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
  if (M.k < s.run.target_dimension) ComputeActionMatrices(s, M);
  return true;
}

}  // namespace sdcodes
