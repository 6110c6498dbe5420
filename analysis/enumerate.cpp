// Low-weight codewords of a self-dual [2k, k] code by a meet-in-the-middle
// walk over two generator matrices.
//
// standard_rows carry an identity block in the left half (columns 0..k-1,
// bits k..2k-1), dual_rows one in the right half (bits 0..k-1).  A sum of r
// standard rows therefore has exactly r ones on the left, a sum of r dual rows
// exactly r ones on the right.  With limits L1, L2 and W = L1 + L2 + 1 every
// nonzero word of weight <= W has either at most L1 ones on the left (a sum of
// at most L1 standard rows) or more than L1 on the left and then at most
// W - L1 - 1 = L2 on the right (a sum of at most L2 dual rows).  The standard
// walk records the first kind, the dual walk only the second, so every word
// is recorded exactly once and neither walk goes deeper than about W / 2.
#include <cstdio>

#include "analysis/analyse.h"
#include "analysis/steps.h"
#include "canon/popcount.h"
#include "run/console.h"

namespace sdcodes {

namespace {

// The list of minimum-weight words is reported full at this index (the
// diagnostic is kept), but it has room for far more.
void ReportMinWeightList(AnalysisState& s, int weight, bool from_dual) {
  const char* log_text = "Wrong";
  if constexpr (kDistance6) {
    if (!from_dual)
      log_text = "Wrong \n";
    else
      log_text = weight < s.max_weight ? "Wrong 3381 \n" : "Wrong 33 81\n";
  }
  ReportDiagnostic(s.settings.log_file, "Wrong", 1, log_text);
}

inline void Record(AnalysisState& s, Word word, int weight, bool from_dual) {
  const std::int32_t i = s.stored_count;
  s.stored_xor ^= word;
  s.stored_words[i] = word;

  if (s.code_dimension == s.settings.penultimate_dimension) {
    std::int32_t index = -1;
    if (weight < s.min_weight) {
      s.min_weight = weight;
      index = 0;  // a lighter word restarts the list
    } else if (weight == s.min_weight) {
      index = s.min_weight_last + 1;
    }
    if (index >= 0) {
      if (index == kMinWeightReportIndex) ReportMinWeightList(s, weight, from_dual);
      // Past the capacity only repeated copies of listed words can arrive
      // (one level holds fewer words than the table); they are dropped.
      if (index < kMinWeightCapacity) {
        s.min_weight_last = index;
        s.min_weight_words[index] = word;
      }
    }
  }

  if constexpr (kDistance4) {
    s.weight_xor[weight] ^= word;
  }
  s.weight_counts[weight] += 1;
  if constexpr (kDistance4) {
    if (s.analysis_level == 1 && weight == 4) {
      if (s.weight4_count < kWeight4Capacity) {
        s.weight4_count += 1;
        if (s.weight4_count == 3000)
          ReportDiagnostic(s.settings.log_file, "ERROR b_gsh", 0, "ERROR b_gsh");
        s.weight4_words[s.weight4_count] = word;
      } else {
        // The list is full: the count stays at the capacity and the analysis
        // answers false after this level.
        s.weight4_overflow = true;
      }
    }
  }
  s.half_weights[i] = weight / 2;
  if (weight == s.max_weight) s.top_weight_xor ^= word;
  s.stored_count = i + 1;
  if (s.stored_count >= kMaxStoredWords) s.enumeration_ok = false;
}

// Records the words out[0 .. count - 1] of one leaf run in their order;
// false when the store limit was reached.  `weight_of` gives a word's weight
// as the walk computed it.
template <typename WeightOf>
inline bool RecordRun(AnalysisState& s, const Word* out, int count,
                      WeightOf weight_of, bool from_dual) {
  for (int i = 0; i < count; ++i) {
    Record(s, out[i], weight_of(out[i]), from_dual);
    if (!s.enumeration_ok) return false;
  }
  return true;
}

// Sums of standard rows.  Only the right half has to be counted for k >= 17:
// the identity block contributes exactly `rows` ones.
//
// Most of the sums lie at the deepest level (rows = L1), where nothing is
// entered further: there the words to record are first collected without a
// branch (a word is always written, the count advances only when it is
// taken) and then recorded in the walk's order, so the recorded sequence is
// that of the plain depth-first walk.
template <bool kSplit>
void StandardWalk(AnalysisState& s, Word prefix, int r0, int rows) {
  const int k = s.code_dimension;
  const int limit = s.rows_limit_standard;
  const int w_max = s.max_weight;
  const Word right_mask = (Word{1} << k) - 1;
  const Word* gen = s.standard_rows;
  const auto weight_of = [rows, right_mask](Word word) {
    return kSplit ? rows + Weight(word & right_mask) : Weight(word);
  };
  if (rows >= limit) {
    Word taken[kRows];
    int count = 0;
    for (int r = r0; r < k; ++r) {
      const Word word = prefix ^ gen[r];
      taken[count] = word;
      count += weight_of(word) <= w_max;
    }
    RecordRun(s, taken, count, weight_of, false);
    return;
  }
  for (int r = r0; r < k; ++r) {
    const Word word = prefix ^ gen[r];
    const int weight = weight_of(word);
    if (weight <= w_max) {
      Record(s, word, weight, false);
      if (!s.enumeration_ok) return;
    }
    StandardWalk<kSplit>(s, word, r + 1, rows + 1);
    if (!s.enumeration_ok) return;
  }
}

// Sums of dual rows; the weight is `rows` plus the left half.  A word is taken
// only when its left half holds more than L1 ones (the standard walk has the
// others); for weight = W that is implied.  The deepest level (rows = L2) is
// collected as in StandardWalk.
void DualWalk(AnalysisState& s, Word prefix, int r0, int rows) {
  const int k = s.code_dimension;
  const int limit = s.rows_limit_dual;
  const int l1 = s.rows_limit_standard;
  const int w_max = s.max_weight;
  const Word* gen = s.dual_rows;
  const auto weight_of = [rows, k](Word word) { return rows + Weight(word >> k); };
  if (rows >= limit) {
    Word taken[kRows];
    int count = 0;
    for (int r = r0; r < k; ++r) {
      const Word word = prefix ^ gen[r];
      const int weight = weight_of(word);
      taken[count] = word;
      count += (weight == w_max) | ((weight < w_max) & (weight - rows > l1));
    }
    RecordRun(s, taken, count, weight_of, true);
    return;
  }
  for (int r = r0; r < k; ++r) {
    const Word word = prefix ^ gen[r];
    const int weight = weight_of(word);
    if (weight == w_max || (weight < w_max && weight - rows > l1)) {
      Record(s, word, weight, true);
      if (!s.enumeration_ok) return;
    }
    DualWalk(s, word, r + 1, rows + 1);
    if (!s.enumeration_ok) return;
  }
}

}  // namespace

void RowsToWords(AnalysisState& s, const std::int32_t (&matrix)[22][43],
                 Word* out) {
  const int n = s.code_length;
  for (int i = 0; i < s.code_dimension; ++i) {
    Word w = 0;
    for (int j = 0; j < n; ++j)
      if (matrix[i][j] != 0) w ^= s.coordinate_bit[j];
    out[i] = w;
  }
}

void BuildDualForm(AnalysisState& s) {
  const int k = s.code_dimension;
  for (int i = 0; i < k; ++i)
    for (int j = 0; j < k; ++j) {
      s.dual_matrix[i][j] = s.code_matrix[j][k + i];
      s.dual_matrix[i][k + j] = (i == j) ? 1 : 0;
    }
}

void EnumerateStandard(AnalysisState& s, Word prefix, int r0, int rows) {
  if (!s.enumeration_ok) return;
  if (s.code_dimension >= 17)
    StandardWalk<true>(s, prefix, r0, rows);
  else
    StandardWalk<false>(s, prefix, r0, rows);
}

void EnumerateDual(AnalysisState& s, Word prefix, int r0, int rows) {
  if (!s.enumeration_ok) return;
  DualWalk(s, prefix, r0, rows);
}

void RecordCodeword(AnalysisState& s, Word word, int weight, bool from_dual) {
  Record(s, word, weight, from_dual);
}

void SetLevelLimits(AnalysisState& s, int level) {
  s.rows_limit_standard = level;
  s.rows_limit_dual = level + 1;
  s.max_weight = 2 * level + 2;
}

void WeightDistribution(AnalysisState& s, std::int32_t k, std::int32_t n) {
  s.code_dimension = k;
  s.code_length = n;
  s.min_weight_last = -1;
  for (int w = 0; w < 43; ++w) s.weight_counts[w] = 0;
  s.enumeration_ok = true;
  SetLevelLimits(s, 3);  // L1 = 3, L2 = 4, W = 8
  // The words are appended after those of the preceding analysis.
  EnumerateStandard(s, 0, 0, 1);
  if (s.enumeration_ok) EnumerateDual(s, 0, 0, 1);
}

}  // namespace sdcodes
