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

namespace {

// The list of minimum-weight words is reported full at this index (the
// diagnostic is kept), but it has room for far more.
void ReportMinWeightList(GeneratorState& s, int weight, bool from_dual) {
  const char* log_text = "Wrong";
  if constexpr (kDistance6) {
    if (!from_dual)
      log_text = "Wrong \n";
    else
      log_text = weight < s.analysis.max_weight ? "Wrong 3381 \n" : "Wrong 33 81\n";
  }
  ReportDiagnostic(s, "Wrong", 1, log_text);
}

inline void Record(GeneratorState& s, Word word, int weight, bool from_dual) {
  const std::int32_t i = s.analysis.stored_count;
  s.analysis.stored_xor ^= word;
  s.analysis.stored_words[i] = word;

  if (s.analysis.code_dimension == s.penultimate_dimension) {
    std::int32_t index = -1;
    if (weight < s.analysis.min_weight) {
      s.analysis.min_weight = weight;
      index = 0;  // a lighter word restarts the list
    } else if (weight == s.analysis.min_weight) {
      index = s.analysis.min_weight_last + 1;
    }
    if (index >= 0) {
      if (index == kMinWeightReportIndex) ReportMinWeightList(s, weight, from_dual);
      // Past the capacity only repeated copies of listed words can arrive
      // (one level holds fewer words than the table); they are dropped.
      if (index < kMinWeightCapacity) {
        s.analysis.min_weight_last = index;
        s.analysis.min_weight_words[index] = word;
      }
    }
  }

  if constexpr (kDistance4) {
    s.analysis.weight_xor[weight] ^= word;
  }
  s.analysis.weight_counts[weight] += 1;
  if constexpr (kDistance4) {
    if (s.analysis.analysis_level == 1 && weight == 4) {
      if (s.analysis.weight4_count < kWeight4Capacity) {
        s.analysis.weight4_count += 1;
        if (s.analysis.weight4_count == 3000)
          ReportDiagnostic(s, "ERROR b_gsh", 0, "ERROR b_gsh");
        s.analysis.weight4_words[s.analysis.weight4_count] = word;
      } else {
        // The list is full: the count stays at the capacity and the analysis
        // answers false after this level.
        s.analysis.weight4_overflow = true;
      }
    }
  }
  s.analysis.half_weights[i] = weight / 2;
  if (weight == s.analysis.max_weight) s.analysis.top_weight_xor ^= word;
  s.analysis.stored_count = i + 1;
  if (s.analysis.stored_count >= kMaxStoredWords) s.analysis.enumeration_ok = false;
}

// Sums of standard rows.  Only the right half has to be counted for k >= 17:
// the identity block contributes exactly `rows` ones.
void StandardWalk(GeneratorState& s, Word prefix, int r0, int rows) {
  const int k = s.analysis.code_dimension;
  const int limit = s.analysis.rows_limit_standard;
  const int w_max = s.analysis.max_weight;
  const bool split = k >= 17;
  const Word right_mask = (Word{1} << k) - 1;
  const Word* gen = s.analysis.standard_rows;
  for (int r = r0; r < k; ++r) {
    const Word word = prefix ^ gen[r];
    const int weight = split ? rows + Weight(word & right_mask) : Weight(word);
    if (weight <= w_max) {
      Record(s, word, weight, false);
      if (!s.analysis.enumeration_ok) return;
    }
    if (rows < limit) {
      StandardWalk(s, word, r + 1, rows + 1);
      if (!s.analysis.enumeration_ok) return;
    }
  }
}

// Sums of dual rows; the weight is `rows` plus the left half.  A word is taken
// only when its left half holds more than L1 ones (the standard walk has the
// others); for weight = W that is implied.
void DualWalk(GeneratorState& s, Word prefix, int r0, int rows) {
  const int k = s.analysis.code_dimension;
  const int limit = s.analysis.rows_limit_dual;
  const int l1 = s.analysis.rows_limit_standard;
  const int w_max = s.analysis.max_weight;
  const Word* gen = s.analysis.dual_rows;
  for (int r = r0; r < k; ++r) {
    const Word word = prefix ^ gen[r];
    const int weight = rows + Weight(word >> k);
    if (weight == w_max || (weight < w_max && weight - rows > l1)) {
      Record(s, word, weight, true);
      if (!s.analysis.enumeration_ok) return;
    }
    if (rows < limit) {
      DualWalk(s, word, r + 1, rows + 1);
      if (!s.analysis.enumeration_ok) return;
    }
  }
}

}  // namespace

void RowsToWords(GeneratorState& s, const std::int32_t (&matrix)[22][43],
                 Word* out) {
  const int n = s.analysis.code_length;
  for (int i = 0; i < s.analysis.code_dimension; ++i) {
    Word w = 0;
    for (int j = 0; j < n; ++j)
      if (matrix[i][j] != 0) w ^= s.analysis.coordinate_bit[j];
    out[i] = w;
  }
}

void BuildDualForm(GeneratorState& s) {
  const int k = s.analysis.code_dimension;
  for (int i = 0; i < k; ++i)
    for (int j = 0; j < k; ++j) {
      s.analysis.dual_matrix[i][j] = s.analysis.code_matrix[j][k + i];
      s.analysis.dual_matrix[i][k + j] = (i == j) ? 1 : 0;
    }
}

void EnumerateStandard(GeneratorState& s, Word prefix, int r0, int rows) {
  if (!s.analysis.enumeration_ok) return;
  StandardWalk(s, prefix, r0, rows);
}

void EnumerateDual(GeneratorState& s, Word prefix, int r0, int rows) {
  if (!s.analysis.enumeration_ok) return;
  DualWalk(s, prefix, r0, rows);
}

void RecordCodeword(GeneratorState& s, Word word, int weight, bool from_dual) {
  Record(s, word, weight, from_dual);
}

void SetLevelLimits(GeneratorState& s, int level) {
  s.analysis.rows_limit_standard = level;
  s.analysis.rows_limit_dual = level + 1;
  s.analysis.max_weight = 2 * level + 2;
}

void WeightDistribution(GeneratorState& s, std::int32_t& k, std::int32_t& n) {
  s.analysis.code_dimension = k;
  s.analysis.code_length = n;
  s.analysis.min_weight_last = -1;
  for (int w = 0; w < 43; ++w) s.analysis.weight_counts[w] = 0;
  s.analysis.enumeration_ok = true;
  SetLevelLimits(s, 3);  // L1 = 3, L2 = 4, W = 8
  // The words are appended after those of the preceding analysis.
  EnumerateStandard(s, 0, 0, 1);
  if (s.analysis.enumeration_ok) EnumerateDual(s, 0, 0, 1);
}
