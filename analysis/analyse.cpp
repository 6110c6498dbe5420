// The code analysis: low-weight words level by level until they span the
// code, an automorphism-invariant vector, invariant word classes and the
// selected words; for candidate codes also the first canonicity conditions.
#include "analysis/analyse.h"

#include <cstdio>

#include "analysis/steps.h"
#include "canon/popcount.h"
#include "run/console.h"

namespace {

Word AllOnes(const GeneratorState& s) {
  Word v = 0;
  for (int j = 0; j < s.analysis.code_length; ++j) v ^= s.analysis.coordinate_bit[j];
  return v;
}

inline bool HasColumn(const GeneratorState& s, Word x, int column) {
  return (x & s.analysis.coordinate_bit[column]) != 0;
}

// Distance-6 candidate codes: the new coordinates are the first and the last
// column, and every invariant vector must contain both.
inline bool HasBothNewColumns(const GeneratorState& s, Word x) {
  return HasColumn(s, x, 0) && HasColumn(s, x, s.analysis.code_length - 1);
}

// Orients a candidate vector v (fixed by every automorphism, and so is its
// complement): a heavy one (weight above n/2 and below n - top_gap) and then
// one lighter than floor are replaced by their complements.
Word OrientVector(const GeneratorState& s, Word v, int top_gap, int floor) {
  const int n = s.analysis.code_length;
  const Word ones = AllOnes(s);
  const int w = Weight(v);
  if (w > n / 2 && w < n - top_gap) v ^= ones;
  if (Weight(v) < floor) v ^= ones;
  return v;
}

// Common start of both variants: dimensions, bit table, the two generator
// forms when the code comes from code_matrix.
void StartAnalysis(GeneratorState& s, int k, int n, bool from_matrix) {
  s.analysis.min_vector_weight = 2;
  if (s.analysis.large_selection) {
    ReportDiagnostic(s, nullptr, 0, "AAAAAAAA:\n ");
    s.analysis.large_selection = false;
  }
  s.analysis.code_dimension = k;
  s.analysis.code_length = n;
  s.analysis.min_weight = 8;
  s.analysis.min_weight_last = -1;
  for (int j = 0; j < n; ++j) {
    s.analysis.coordinate_bit[j] = Word{1} << (n - 1 - j);
    s.analysis.column_invariants[j] = 1;
  }
  s.analysis.vector_found = false;
  if (from_matrix) {
    BuildDualForm(s);
    RowsToWords(s, s.analysis.code_matrix, s.analysis.standard_rows);
    RowsToWords(s, s.analysis.dual_matrix, s.analysis.dual_rows);
  }
}

// One enumeration level; false when the store limit was reached.
bool EnumerateLevel(GeneratorState& s, int level) {
  s.analysis.analysis_level = level;
  s.analysis.stored_xor = 0;
  s.analysis.top_weight_xor = 0;
  s.analysis.stored_count = 0;
  s.analysis.enumeration_ok = true;
  SetLevelLimits(s, level);
  EnumerateStandard(s, 0, 0, 1);
  if (s.analysis.enumeration_ok) EnumerateDual(s, 0, 0, 1);
  return s.analysis.enumeration_ok;
}

void CountDistance8Level(GeneratorState& s) {
  for (int w = 1; w <= 7; ++w)
    if (s.analysis.weight_counts[w] != 0) return;
  s.distance8_levels += 1;
}

// The vector of the first level with words: the XOR of all recorded words, or
// when that is 0 or all-ones, the smallest class of columns by increasingly
// expensive invariants.  Returns the vector; the caller complements it.
Word SearchVectorCandidate(GeneratorState& s) {
  const int n = s.analysis.code_length;
  Word v = s.analysis.stored_xor;
  int w = Weight(v);
  if (w == 0 || w == n) {
    ColumnCountInvariant(s);
    ColumnClassVector(s);
    v = s.analysis.column_class_vector;
    w = Weight(v);
  }
  if (s.analysis.stored_count < 500 && (w == 0 || w == n)) {
    PairDistanceClassVector(s);
    v = s.analysis.pair_class_vector;
    w = Weight(v);
    if (w == 0 || w == n) ReportDiagnostic(s, nullptr, 0, "T");
  }
  if (s.analysis.stored_count < 150 && (w == 0 || w == n)) {
    PairIntersectionClassVector(s);
    v = s.analysis.pair_class_vector;
    w = Weight(v);
    if (w == 0 || w == n) {
      char text[32];
      std::snprintf(text, sizeof text, kDistance6 ? "O%d " : "%d ", s.analysis.stored_count);
      ReportDiagnostic(s, nullptr, 0, text);
    }
  }
  return v;
}

// WordInvariants, classes, their order and the greedy basis.
void RefineClasses(GeneratorState& s, Word second_vector) {
  WordInvariants(s, second_vector);
  s.analysis.class_count = ClassPartition(s);
  SortWordsByClass(s);
  BuildBasis(s);
}

bool AnalyseDistance4(GeneratorState& s, int k, int n, std::int32_t& count,
                      bool from_matrix) {
  StartAnalysis(s, k, n, from_matrix);
  s.analysis.reference_vector = 0;
  if (k == s.target_dimension) s.analysis.min_vector_weight = (s.search.current_class == 2) ? 2 : 1;
  s.analysis.basis_rank = 0;
  s.analysis.class_count = 0;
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
    for (int w = 0; w < 43; ++w) {
      s.analysis.weight_xor[w] = 0;
      s.analysis.weight_counts[w] = 0;
    }
    if (l == 1) {
      s.analysis.weight4_count = 0;
      s.analysis.weight4_overflow = false;
    }
    if (!EnumerateLevel(s, l)) return false;

    if (iteration == 1 && s.analysis.weight4_count >= 1)
      for (int t = 1; t <= s.analysis.weight4_count; ++t) s.analysis.weight4_marks[t] = 1;
    if (s.analysis.weight4_count == kWeight4Capacity)
      ReportDiagnostic(s, " ERROR", 1, " ERROR 5000\n ");
    // More weight-4 words than the list holds: the weight-4 test and the
    // canonical choice would see only part of them, so the code is refused.
    if (s.analysis.weight4_overflow) return false;
    CountDistance8Level(s);

    if (k == s.target_dimension) {
      if (s.analysis.weight_counts[2] != 0) return false;  // minimum distance 2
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

    if (s.analysis.stored_count == 0) {
      if (weight4_mode) ReportDiagnostic(s, "ERROR", 1, " ERROR inok==1 \n ");
      first_level = l + 1;
    }
    if (!s.analysis.vector_found) {
      s.analysis.top_weight_reference = s.analysis.top_weight_xor;
      s.analysis.reference_vector = s.analysis.stored_xor;
    }

    if (weight4_mode) {
      FindWeight4Vector(s);
      // The test "exactly one weight-4 word in the vector while the pair
      // vectors differ and are not apart" is not applied here: the pairing of
      // the four new coordinates by the weights of the pair vectors is not
      // tied to the pairing that the canonical-augmentation test demands
      // (glue pair onto the first two coordinates of the canonical word), so
      // rejecting on it loses whole equivalence classes of codes.
      if (!MarkWeight4Words(s)) ReportDiagnostic(s, "EERRORAe", 1, "EERRORAe \n ");
      const Word v = s.analysis.weight4_vector;
      if (!HasColumn(s, v, 0) || !HasColumn(s, v, n - 1) || !HasColumn(s, v, 1) ||
          !HasColumn(s, v, n - 2))
        return false;
      for (int j = 0; j < n; ++j) s.analysis.column_invariants[j] = 0;
      s.analysis.top_weight_reference = s.analysis.weight_xor[6];
      s.analysis.reference_vector = s.analysis.weight4_vector;
    } else if (!s.analysis.vector_found && first_level == l) {
      const Word v = OrientVector(s, SearchVectorCandidate(s), 4, 4);
      s.analysis.reference_vector = v;
      const int wv = Weight(v);
      if (s.analysis.min_vector_weight < wv && wv < n) {
        s.analysis.vector_found = true;
        s.analysis.special_vector = v;
      }
    }

    RefineClasses(s, s.analysis.top_weight_reference);
    if (s.analysis.basis_rank >= k) break;
    // Once every row combination is enumerated (l >= k) all codewords have
    // been recorded; rows that still do not span are not a code of
    // dimension k.
    if (l >= k) return false;
  }

  count = (k > 0) ? CollectSelectedWords(s) : 0;
  if (!s.analysis.vector_found) {
    for (int j = 0; j < n; ++j) s.analysis.column_invariants[j] = 1;
    s.analysis.special_vector = AllOnes(s);
  }
  return true;
}

bool AnalyseDistance6(GeneratorState& s, int k, int n, std::int32_t& count,
                      bool from_matrix) {
  StartAnalysis(s, k, n, from_matrix);
  s.analysis.reference_vector = 0;
  s.analysis.first_refinement = 0;
  s.analysis.second_refinement = 0;
  s.analysis.basis_rank = 0;
  s.analysis.class_count = 0;

  int start = 2;
  if (k == s.target_dimension) {
    s.analysis.min_vector_weight = 1;
    if (s.search.current_class == 2) {
      start = 0;  // words of weight 2 only
      s.analysis.min_vector_weight = 2;
    } else if (s.search.current_class == 4) {
      start = 1;
    }
  } else {
    start = (k >= 21) ? 3 : 2;
  }
  int first_level = start;

  for (int l = start; k > 0; ++l) {
    for (int w = 0; w < 43; ++w) s.analysis.weight_counts[w] = 0;
    if (!EnumerateLevel(s, l)) return false;
    CountDistance8Level(s);
    if (s.analysis.stored_count == 0) first_level = l + 1;

    if (!s.analysis.vector_found) {
      s.analysis.reference_vector = s.analysis.stored_xor;
      s.analysis.top_weight_reference = s.analysis.top_weight_xor;
      if (first_level == l) {
        const int mvw = s.analysis.min_vector_weight;
        const Word v = OrientVector(s, SearchVectorCandidate(s), mvw, mvw);
        s.analysis.reference_vector = v;
        const int wv = Weight(v);
        if (mvw < wv && wv < n) {
          s.analysis.vector_found = true;
          s.analysis.special_vector = v;
          if (!from_matrix) {
            // Candidate codes: the invariant vector and its refinements must
            // contain both new coordinates (first and last column).
            if (!HasBothNewColumns(s, v)) return false;
            RefineVector(s, s.analysis.special_vector, s.analysis.first_refinement);
            bool refine_further = true;
            if (s.analysis.first_refinement == 0) {
              ColumnCountInvariant(s);
              ColumnClassVector(s);  // restricted to the special vector
              s.analysis.first_refinement = s.analysis.column_class_vector;
              if (s.analysis.first_refinement == 0) {
                ReportDiagnostic(s, nullptr, 0, " E ");
                refine_further = false;
              }
            }
            if (refine_further) {
              if (!HasBothNewColumns(s, s.analysis.first_refinement)) return false;
              RefineVector(s, s.analysis.first_refinement, s.analysis.second_refinement);
              if (s.analysis.second_refinement != 0 && !HasBothNewColumns(s, s.analysis.second_refinement))
                return false;
            }
          }
        }
      }
    }

    Word u = s.analysis.top_weight_reference;
    if (s.analysis.second_refinement != 0)
      u = s.analysis.first_refinement ^ s.analysis.second_refinement;
    else if (s.analysis.first_refinement != 0)
      u = s.analysis.first_refinement;
    RefineClasses(s, u);
    if (s.analysis.basis_rank >= k) break;
    // All row combinations enumerated and still no basis: not a code of
    // dimension k.
    if (l >= k) return false;
  }

  count = (k > 0) ? CollectSelectedWords(s) : 0;
  if (s.analysis.first_refinement != 0) {
    s.analysis.special_vector = s.analysis.first_refinement;
    if (s.analysis.second_refinement != 0) s.analysis.special_vector = s.analysis.second_refinement;
  }
  if (!s.analysis.vector_found) {
    for (int j = 0; j < n; ++j) s.analysis.column_invariants[j] = 1;
    s.analysis.special_vector = AllOnes(s);
  }
  return true;
}

}  // namespace

bool AnalyseCode(GeneratorState& s, std::int32_t& k, std::int32_t& n,
                 std::int32_t& count, bool from_matrix) {
  if constexpr (kDistance4)
    return AnalyseDistance4(s, k, n, count, from_matrix);
  else
    return AnalyseDistance6(s, k, n, count, from_matrix);
}
