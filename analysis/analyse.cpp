// The code analysis: low-weight words level by level until they span the
// code, an automorphism-invariant vector, invariant word classes and the
// selected words; for candidate codes also the first canonicity conditions.
#include "analysis/analyse.h"

#include <cstdio>
#include <cstring>

#include "analysis/analysis_checks.h"
#include "analysis/steps.h"
#include "canon/popcount.h"
#include "state/checks.h"
#include "state/diagnostics.h"

namespace sdcodes {

namespace {

Word AllOnes(const AnalysisState& s) {
  Word v = 0;
  for (int j = 0; j < s.code_length; ++j) v ^= s.coordinate_bit[j];
  return v;
}

inline bool HasColumn(const AnalysisState& s, Word x, int column) {
  return (x & s.coordinate_bit[column]) != 0;
}

// Distance-6 candidate codes: the new coordinates are the first and the last
// column, and every invariant vector must contain both.
inline bool HasBothNewColumns(const AnalysisState& s, Word x) {
  return HasColumn(s, x, 0) && HasColumn(s, x, s.code_length - 1);
}

// Orients a candidate vector v (fixed by every automorphism, and so is its
// complement): a heavy one (weight above n/2 and below n - top_gap) and then
// one lighter than floor are replaced by their complements.
Word OrientVector(const AnalysisState& s, Word v, int top_gap, int floor) {
  const int n = s.code_length;
  const Word ones = AllOnes(s);
  const int w = Weight(v);
  if (w > n / 2 && w < n - top_gap) v ^= ones;
  if (Weight(v) < floor) v ^= ones;
  return v;
}

// The counts of a level start at 0.  Cleared in pieces of at most 64 bytes,
// which the compiler writes as a few vector stores: the whole table in one
// piece (or as a loop) became a string instruction whose start-up cost was a
// noticeable part of a short analysis.
inline void ClearWeightCounts(AnalysisState& s) {
  static_assert(sizeof s.weight_counts == kColumns * sizeof(std::int32_t));
  std::int32_t* c = s.weight_counts;
  std::memset(c, 0, 16 * sizeof(std::int32_t));
  std::memset(c + 16, 0, 16 * sizeof(std::int32_t));
  std::memset(c + 32, 0, 11 * sizeof(std::int32_t));
}

// Common start of both variants: dimensions, bit table, the two generator
// forms when the code comes from code_matrix.
void StartAnalysis(AnalysisState& s, int k, int n, bool from_matrix) {
  s.min_vector_weight = 2;
  if (s.large_selection) {
    ReportDiagnostic(s.settings.log_file, nullptr, 0, "AAAAAAAA:\n ");
    s.large_selection = false;
  }
  s.code_dimension = k;
  s.code_length = n;
  s.min_weight = 8;
  s.min_weight_last = -1;
  for (int j = 0; j < n; ++j) {
    s.coordinate_bit[j] = Word{1} << (n - 1 - j);
    s.column_invariants[j] = 1;
  }
  s.vector_found = false;
  if (from_matrix) {
    BuildDualForm(s);
    RowsToWords(s, s.code_matrix, s.standard_rows);
    RowsToWords(s, s.dual_matrix, s.dual_rows);
  }
}

// One enumeration level; false when the store limit was reached.
bool EnumerateLevel(AnalysisState& s, int level) {
  s.analysis_level = level;
  s.stored_xor = 0;
  s.top_weight_xor = 0;
  s.stored_count = 0;
  s.enumeration_ok = true;
  SetLevelLimits(s, level);
  EnumerateStandard(s, 0, 0, 1);
  if (s.enumeration_ok) EnumerateDual(s, 0, 0, 1);
  return s.enumeration_ok;
}

void CountDistance8Level(AnalysisState& s) {
  for (int w = 1; w <= 7; ++w)
    if (s.weight_counts[w] != 0) return;
  s.distance8_levels += 1;
}

// The vector of the first level with words: the XOR of all recorded words, or
// when that is 0 or all-ones, the smallest class of columns by increasingly
// expensive invariants.  Returns the vector; the caller complements it.
Word SearchVectorCandidate(AnalysisState& s) {
  const int n = s.code_length;
  Word v = s.stored_xor;
  int w = Weight(v);
  if (w == 0 || w == n) {
    ColumnCountInvariant(s);
    ColumnClassVector(s);
    v = s.column_class_vector;
    w = Weight(v);
  }
  if (s.stored_count < kPairDistanceWordLimit && (w == 0 || w == n)) {
    PairDistanceClassVector(s);
    v = s.pair_class_vector;
    w = Weight(v);
    if (w == 0 || w == n) ReportDiagnostic(s.settings.log_file, nullptr, 0, "T");
  }
  if (s.stored_count < kPairIntersectionWordLimit && (w == 0 || w == n)) {
    PairIntersectionClassVector(s);
    v = s.pair_class_vector;
    w = Weight(v);
    if (w == 0 || w == n) {
      char text[32];
      std::snprintf(text, sizeof text, ForDistance4(s) ? "%d " : "O%d ", s.stored_count);
      ReportDiagnostic(s.settings.log_file, nullptr, 0, text);
    }
  }
  return v;
}

// WordInvariants, classes, their order and the greedy basis; for a level
// whose words do not span the code only basis_rank (below k), as the next
// level or the end of the analysis discards the rest.
void RefineClasses(AnalysisState& s, Word second_vector) {
  if (SkipUnspanningLevel(s)) return;
  WordInvariants(s, second_vector);
  s.class_count = ClassPartition(s);
  SortWordsByClass(s);
  BuildBasis(s);
}

bool AnalyseDistance4(AnalysisState& s, int k, int n, std::int32_t& count,
                      bool from_matrix) {
  StartAnalysis(s, k, n, from_matrix);
  s.reference_vector = 0;
  // Distance 4 has no candidate classes (every candidate carries class 8),
  // so a code of the target dimension always asks for a vector heavier
  // than 1.
  if (k == s.settings.target_dimension) s.min_vector_weight = 1;
  s.basis_rank = 0;
  s.class_count = 0;
  int first_level = 1;
  int l = 0;
  int iteration = 0;
  bool weight4_mode = false;
  bool jump = false;  // entering at the next level with weight4_mode kept
  while (k > 0) {
    if (!jump) weight4_mode = false;
    jump = false;
    ++iteration;
    ++l;
    ClearWeightCounts(s);
    for (int w = 0; w < kColumns; ++w) s.weight_xor[w] = 0;
    if (l == 1) {
      s.weight4_count = 0;
      s.weight4_overflow = false;
    }
    if (!EnumerateLevel(s, l)) return false;

    if (iteration == 1 && s.weight4_count >= 1)
      for (int t = 1; t <= s.weight4_count; ++t) s.weight4_marks[t] = 1;
    if (s.weight4_count == kWeight4Capacity)
      ReportDiagnostic(s.settings.log_file, " ERROR", 1, " ERROR 5000\n ");
    // More weight-4 words than the list holds: the weight-4 test and the
    // canonical choice would see only part of them, so the code is refused.
    if (s.weight4_overflow) return false;
    CountDistance8Level(s);

    if (k == s.settings.target_dimension) {
      if (s.weight_counts[2] != 0) return false;  // minimum distance 2
      if (!from_matrix && l == 1) {
        // Candidate codes: the weight-4 test needs every word of weight <= 8,
        // so level 1 (which gave the weight-4 list) is followed by level 3.
        l = 2;
        first_level = 4;
        weight4_mode = true;
        jump = true;
        continue;
      }
    }

    if (s.stored_count == 0) {
      if (weight4_mode) ReportDiagnostic(s.settings.log_file, "ERROR", 1, " ERROR inok==1 \n ");
      first_level = l + 1;
    }
    if (!s.vector_found) {
      s.top_weight_reference = s.top_weight_xor;
      s.reference_vector = s.stored_xor;
    }

    if (weight4_mode) {
      FindWeight4Vector(s);
      // The test "exactly one weight-4 word in the vector while the pair
      // vectors differ and are not apart" is not applied here: the pairing of
      // the four new coordinates by the weights of the pair vectors is not
      // tied to the pairing that the canonical-augmentation test demands
      // (glue pair onto the first two coordinates of the canonical word), so
      // rejecting on it loses whole equivalence classes of codes.
      if (!MarkWeight4Words(s)) ReportDiagnostic(s.settings.log_file, "EERRORAe", 1, "EERRORAe \n ");
      const Word v = s.weight4_vector;
      if (!HasColumn(s, v, 0) || !HasColumn(s, v, n - 1) || !HasColumn(s, v, 1) ||
          !HasColumn(s, v, n - 2))
        return false;
      for (int j = 0; j < n; ++j) s.column_invariants[j] = 0;
      s.top_weight_reference = s.weight_xor[6];
      s.reference_vector = s.weight4_vector;
    } else if (!s.vector_found && first_level == l) {
      const Word v = OrientVector(s, SearchVectorCandidate(s), 4, 4);
      s.reference_vector = v;
      const int wv = Weight(v);
      if (s.min_vector_weight < wv && wv < n) {
        s.vector_found = true;
        s.special_vector = v;
      }
    }

    RefineClasses(s, s.top_weight_reference);
    if (s.basis_rank >= k) break;
    // Once every row combination is enumerated (l >= k) all codewords have
    // been recorded; rows that still do not span are not a code of
    // dimension k.
    if (l >= k) return false;
  }

  count = (k > 0) ? CollectSelectedWords(s) : 0;
  if (!s.vector_found) {
    for (int j = 0; j < n; ++j) s.column_invariants[j] = 1;
    s.special_vector = AllOnes(s);
  }
  return true;
}

bool AnalyseDistance6(AnalysisState& s, int k, int n, std::int32_t& count,
                      bool from_matrix) {
  StartAnalysis(s, k, n, from_matrix);
  s.reference_vector = 0;
  s.first_refinement = 0;
  s.second_refinement = 0;
  s.basis_rank = 0;
  s.class_count = 0;

  int start = 2;
  if (k == s.settings.target_dimension) {
    s.min_vector_weight = 1;
    if (s.settings.current_class == 2) {
      start = 0;  // words of weight 2 only
      s.min_vector_weight = 2;
    } else if (s.settings.current_class == 4) {
      start = 1;
    }
  } else {
    start = (k >= kMaxTargetDimension) ? 3 : 2;
  }
  // Levels whose words would all be lighter than the code's known minimum
  // weight are empty: what an empty level leaves behind (it counts as a
  // distance-8 level, and the first level with words comes after it) is
  // set without enumerating it.  Levels from k on, whose end decides that
  // the rows span nothing, are never skipped.
  while (LevelMaxWeight(start) < s.settings.known_min_weight && start < k) {
    s.distance8_levels += 1;
    ++start;
  }
  int first_level = start;

  for (int l = start; k > 0; ++l) {
    ClearWeightCounts(s);
    if (!EnumerateLevel(s, l)) return false;
    CountDistance8Level(s);
    if (s.stored_count == 0) first_level = l + 1;

    if (!s.vector_found) {
      s.reference_vector = s.stored_xor;
      s.top_weight_reference = s.top_weight_xor;
      if (first_level == l) {
        const int mvw = s.min_vector_weight;
        const Word v = OrientVector(s, SearchVectorCandidate(s), mvw, mvw);
        s.reference_vector = v;
        const int wv = Weight(v);
        if (mvw < wv && wv < n) {
          s.vector_found = true;
          s.special_vector = v;
          if (!from_matrix) {
            // Candidate codes: the invariant vector and its refinements must
            // contain both new coordinates (first and last column).
            if (!HasBothNewColumns(s, v)) return false;
            RefineVector(s, s.special_vector, s.first_refinement);
            bool refine_further = true;
            if (s.first_refinement == 0) {
              ColumnCountInvariant(s);
              ColumnClassVector(s);  // restricted to the special vector
              s.first_refinement = s.column_class_vector;
              if (s.first_refinement == 0) {
                ReportDiagnostic(s.settings.log_file, nullptr, 0, " E ");
                refine_further = false;
              }
            }
            if (refine_further) {
              if (!HasBothNewColumns(s, s.first_refinement)) return false;
              RefineVector(s, s.first_refinement, s.second_refinement);
              if (s.second_refinement != 0 && !HasBothNewColumns(s, s.second_refinement))
                return false;
            }
          }
        }
      }
    }

    Word u = s.top_weight_reference;
    if (s.second_refinement != 0)
      u = s.first_refinement ^ s.second_refinement;
    else if (s.first_refinement != 0)
      u = s.first_refinement;
    RefineClasses(s, u);
    if (s.basis_rank >= k) break;
    // All row combinations enumerated and still no basis: not a code of
    // dimension k.
    if (l >= k) return false;
  }

  count = (k > 0) ? CollectSelectedWords(s) : 0;
  if (s.first_refinement != 0) {
    s.special_vector = s.first_refinement;
    if (s.second_refinement != 0) s.special_vector = s.second_refinement;
  }
  if (!s.vector_found) {
    for (int j = 0; j < n; ++j) s.column_invariants[j] = 1;
    s.special_vector = AllOnes(s);
  }
  return true;
}

}  // namespace

AnalysisResult AnalyseCode(AnalysisState& s, const AnalysisSettings& settings,
                           std::int32_t k, std::int32_t n, bool from_matrix) {
  s.settings = settings;
  s.distance8_levels = 0;
  std::int32_t count = 0;
  bool ok;
  if (ForDistance4(s))
    ok = AnalyseDistance4(s, k, n, count, from_matrix);
  else
    ok = AnalyseDistance6(s, k, n, count, from_matrix);
  SDCODES_CHECK(!ok || WordsSpanCode(s.selected_words, count, s.standard_rows, k),
                "the selected words span the code");
  return AnalysisResult{ok, s.special_vector, ok ? count : 0, s.min_weight,
                        s.distance8_levels};
}

}  // namespace sdcodes
