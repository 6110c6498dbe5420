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
#include "analysis/taken_entries.h"
#include "canon/popcount.h"
#include "state/diagnostics.h"

namespace sdcodes {

namespace {

// The list of minimum-weight words is reported full at this index (the
// diagnostic is kept), but it has room for far more.
void ReportMinWeightList(AnalysisState& s, int weight, bool from_dual) {
  const char* log_text = "Wrong";
  if (!ForDistance4(s)) {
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

  const bool distance4 = ForDistance4(s);
  if (distance4) s.weight_xor[weight] ^= word;
  s.weight_counts[weight] += 1;
  if (distance4) {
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

// The three ways a sum of rows is weighed: a sum of r standard rows has
// exactly r ones in the identity block on the left, so for k >= 17 only its
// right half is counted (kStandardRight), for smaller k the whole word
// (kStandardWhole); a sum of r dual rows has r ones on the right and its
// left half is counted (kDual).
enum class Side { kStandardWhole, kStandardRight, kDual };

// The sums of one or two rows of a generator table in the order of the
// depth-first walk (gen[a], then gen[a] + gen[b] for b > a, for a = 0, 1,
// ...), with what the walk needs of each: the ones its weight is counted
// from, the number of rows it adds and the counted ones it is taken with.
// The walk below a prefix of tail_rows rows whose last row is r is then the
// prefix + the entries from start[r + 1] on: one scan over a suffix of the
// table instead of a loop per sum of one row more, each ending with a
// mispredicted exit after a handful of rows.
struct TailTable {
  static constexpr int kCapacity = kRows + kRows * (kRows - 1) / 2;
  // TakenEntries reads whole blocks: the entries past the last one are
  // never taken.
  static constexpr int kPadded = kCapacity + kTakenEntriesBlock;
  Word words[kCapacity];
  std::uint32_t counted[kPadded];
  // Bit c: a sum of prefix + this entry with c counted ones is taken.
  std::uint32_t taken_ones[kPadded];
  std::uint8_t rows[kCapacity];  // rows of the sum, the prefix' included
  std::int16_t start[kRows + 1];
};

// One depth-first walk over the sums of at most `limit` rows (sums of rows
// r_1 < r_2 < ..., each sum visited right before the sums that extend it).
//
// A sum is weighed by its counted part, at most 32 bits (k <= 21; whole
// words only for n = 2k <= 32), and the last two depths below a prefix are
// scanned at once: a walk of two depths from its start by
// TakenRowsAndPairs, a deeper one by TakenEntries over a TailTable built
// for the walk.  The taken sums of a scan are then recorded in their order:
// the recorded sequence, the point where a full store stops the walk and
// every count are those of the plain walk.  The scans never take a count of
// 32; a walk that would (a whole word of weight W >= 32) goes by plain
// loops.
template <Side kSide>
struct Walk {
  // The tables are left uninitialised: the walk writes every entry it reads.
  Walk(AnalysisState& state, const Word* rows, int row_limit)
      : s(state), gen(rows), k(state.code_dimension), limit(row_limit),
        l1(state.rows_limit_standard), w_max(state.max_weight) {}

  AnalysisState& s;
  const Word* gen;
  int k;
  int limit;
  int l1;
  int w_max;
  // The rows' counted parts, and the rows themselves with 0 for a pair code
  // of one row (kSingleRow), both padded for the scans.
  std::uint32_t row_counted[kPairRows];
  Word row_or_none[32];
  static_assert(kRows <= kPairRows && kSingleRow < 32);
  TailTable tail;
  // The rows of the prefixes the table is added to; -1: no table.
  int tail_rows = -1;

  // The ones a sum's weight is counted from: the left half of a dual sum,
  // the right half of a standard one (the other half holds `rows` ones), or
  // the whole word.
  int Counted(Word word) const {
    if constexpr (kSide == Side::kDual) return Weight(word >> k);
    if constexpr (kSide == Side::kStandardRight) return Weight(word & ((Word{1} << k) - 1));
    return Weight(word);
  }
  std::uint32_t CountedPart(Word word) const {
    if constexpr (kSide == Side::kDual) return static_cast<std::uint32_t>(word >> k);
    if constexpr (kSide == Side::kStandardRight)
      return static_cast<std::uint32_t>(word & ((Word{1} << k) - 1));
    return static_cast<std::uint32_t>(word);
  }
  int WeightOf(Word word, int rows) const {
    return (kSide == Side::kStandardWhole ? 0 : rows) + Counted(word);
  }
  // The standard walk takes every word of weight <= W.  The dual walk takes
  // a word only when its left half holds more than L1 ones (the standard
  // walk has the others); for weight = W that is implied.
  bool Taken(int weight, int rows) const {
    if constexpr (kSide == Side::kDual)
      return weight == w_max || (weight < w_max && weight - rows > l1);
    return weight <= w_max;
  }
  // Taken() of a sum of `rows` rows is its counted ones lying in [lo, hi]:
  // for the dual walk {W - rows} together with L1 < ones < W - rows, for the
  // standard walk ones <= W - rows (W for whole words); empty when hi < lo.
  void Window(int rows, int& lo, int& hi) const {
    hi = w_max - (kSide == Side::kStandardWhole ? 0 : rows);
    lo = kSide == Side::kDual ? (l1 + 1 < hi ? l1 + 1 : hi) : 0;
  }
  // The same as bits, counts below 32.
  std::uint32_t TakenOnes(int rows) const {
    int lo, hi;
    Window(rows, lo, hi);
    if (lo < 0) lo = 0;
    if (hi > 31) hi = 31;
    if (hi < lo) return 0;
    const std::uint64_t up_to_hi = (std::uint64_t{2} << hi) - 1;
    return static_cast<std::uint32_t>(up_to_hi & ~((std::uint64_t{1} << lo) - 1));
  }

  void TabulateRows() {
    for (int a = 0; a < k; ++a) {
      row_counted[a] = CountedPart(gen[a]);
      row_or_none[a] = gen[a];
    }
    for (int a = k; a < kPairRows; ++a) row_counted[a] = 0;
    for (int a = k; a < 32; ++a) row_or_none[a] = 0;
  }

  // The table of the sums of one and two rows below the prefixes of
  // `prefix_rows` rows (row_counted set).
  void BuildTail(int prefix_rows) {
    tail_rows = prefix_rows;
    const std::uint32_t one = TakenOnes(prefix_rows + 1);
    const std::uint32_t two = TakenOnes(prefix_rows + 2);
    const std::uint32_t* counted = row_counted;
    int i = 0;
    for (int a = 0; a < k; ++a) {
      tail.start[a] = static_cast<std::int16_t>(i);
      tail.words[i] = gen[a];
      tail.counted[i] = counted[a];
      tail.taken_ones[i] = one;
      tail.rows[i] = static_cast<std::uint8_t>(prefix_rows + 1);
      ++i;
      // The pairs (a, b), b > a, as plain loops over b (vectorised).
      const int m = k - a - 1;
      for (int t = 0; t < m; ++t) tail.words[i + t] = gen[a] ^ gen[a + 1 + t];
      for (int t = 0; t < m; ++t) tail.counted[i + t] = counted[a] ^ counted[a + 1 + t];
      for (int t = 0; t < m; ++t) tail.taken_ones[i + t] = two;
      for (int t = 0; t < m; ++t) tail.rows[i + t] = static_cast<std::uint8_t>(prefix_rows + 2);
      i += m;
    }
    tail.start[k] = static_cast<std::int16_t>(i);
    for (int t = 0; t < kTakenEntriesBlock; ++t) {
      tail.counted[i + t] = 0;
      tail.taken_ones[i + t] = 0;
    }
  }

  // The sums prefix + every table entry from row r0 on; false when the
  // store limit was reached.
  [[gnu::always_inline]] bool Tail(Word prefix, int r0) {
    std::int16_t taken[TailTable::kPadded];
    const int count = TakenEntries(tail.counted, tail.taken_ones, tail.start[r0],
                                   tail.start[k], CountedPart(prefix), taken);
    for (int j = 0; j < count; ++j) {
      const int i = taken[j];
      const Word word = prefix ^ tail.words[i];
      Record(s, word, WeightOf(word, tail.rows[i]), kSide == Side::kDual);
      if (!s.enumeration_ok) return false;
    }
    return true;
  }

  // The sums prefix + gen[a] of `rows` rows and prefix + gen[a] + gen[b],
  // r0 <= a < b < k, the whole walk below a prefix of rows - 1 rows
  // (row_counted set).
  void TwoDepths(Word prefix, int r0, int rows) {
    std::int16_t taken[TailTable::kPadded];
    // The dual walk takes few of its sums (the standard walk has the light
    // ones with few ones on the left).
    const int count = TakenRowsAndPairs(row_counted, k, r0, CountedPart(prefix), TakenOnes(rows),
                                        TakenOnes(rows + 1), kSide == Side::kDual, taken);
    for (int j = 0; j < count; ++j) {
      const int b = taken[j] & 31;
      const Word word = prefix ^ gen[taken[j] >> 5] ^ row_or_none[b];
      Record(s, word, WeightOf(word, b == kSingleRow ? rows : rows + 1), kSide == Side::kDual);
      if (!s.enumeration_ok) return;
    }
  }

  // The sums prefix + gen[r], r0 <= r < k, of `rows` rows, not extended (the
  // deepest of a walk without a table); false when the store limit was
  // reached.
  [[gnu::always_inline]] bool Deepest(Word prefix, int r0, int rows) {
    int lo, hi;
    Window(rows, lo, hi);
    if (hi < lo) return true;  // no sum of this many rows is light enough
    const unsigned span = static_cast<unsigned>(hi - lo);
    Word taken[kRows];
    int count = 0;
    for (int r = r0; r < k; ++r) {
      const Word word = prefix ^ gen[r];
      taken[count] = word;
      count += static_cast<unsigned>(Counted(word) - lo) <= span;
    }
    for (int i = 0; i < count; ++i) {
      Record(s, taken[i], WeightOf(taken[i], rows), kSide == Side::kDual);
      if (!s.enumeration_ok) return false;
    }
    return true;
  }

  // The sums prefix + gen[r] (r0 <= r < k) of `rows` rows and their
  // extensions; false when the store limit was reached.  With a table the
  // sums below those of tail_rows rows come from it.
  bool Sums(Word prefix, int r0, int rows) {
    if (rows >= limit) return Deepest(prefix, r0, rows);
    const bool children_deepest = rows + 1 >= limit;
    for (int r = r0; r < k; ++r) {
      const Word word = prefix ^ gen[r];
      const int weight = WeightOf(word, rows);
      if (Taken(weight, rows)) {
        Record(s, word, weight, kSide == Side::kDual);
        if (!s.enumeration_ok) return false;
      }
      const bool go_on = rows == tail_rows   ? Tail(word, r + 1)
                         : children_deepest ? Deepest(word, r + 1, rows + 1)
                                            : Sums(word, r + 1, rows + 1);
      if (!go_on) return false;
    }
    return true;
  }

  // The walk from the sums prefix + gen[r], r0 <= r < k, of `rows` rows; its
  // deepest sums have max(limit, rows) rows.  The table of pairs is built
  // when it serves more than one prefix (prefixes of at least one row).
  void Run(Word prefix, int r0, int rows) {
    const int deepest = limit > rows ? limit : rows;
    if (kSide != Side::kStandardWhole || w_max < 32) {
      if (deepest == rows + 1) {
        TabulateRows();
        TwoDepths(prefix, r0, rows);
        return;
      }
      if (deepest - 2 >= (rows > 1 ? rows : 1)) {
        TabulateRows();
        BuildTail(deepest - 2);
      }
    }
    Sums(prefix, r0, rows);
  }
};

template <Side kSide>
void RunWalk(AnalysisState& s, const Word* gen, int limit, Word prefix, int r0,
             int rows) {
  Walk<kSide> walk(s, gen, limit);
  walk.Run(prefix, r0, rows);
}

}  // namespace

void RowsToWords(AnalysisState& s, const std::int32_t (&matrix)[kCodeRows][kColumns],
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
    RunWalk<Side::kStandardRight>(s, s.standard_rows, s.rows_limit_standard, prefix, r0, rows);
  else
    RunWalk<Side::kStandardWhole>(s, s.standard_rows, s.rows_limit_standard, prefix, r0, rows);
}

void EnumerateDual(AnalysisState& s, Word prefix, int r0, int rows) {
  if (!s.enumeration_ok) return;
  RunWalk<Side::kDual>(s, s.dual_rows, s.rows_limit_dual, prefix, r0, rows);
}

void RecordCodeword(AnalysisState& s, Word word, int weight, bool from_dual) {
  Record(s, word, weight, from_dual);
}

void SetLevelLimits(AnalysisState& s, int level) {
  s.rows_limit_standard = level;
  s.rows_limit_dual = level + 1;
  s.max_weight = LevelMaxWeight(level);
}

void WeightDistribution(AnalysisState& s, std::int32_t k, std::int32_t n) {
  s.code_dimension = k;
  s.code_length = n;
  s.min_weight_last = -1;
  for (int w = 0; w < kColumns; ++w) s.weight_counts[w] = 0;
  s.enumeration_ok = true;
  SetLevelLimits(s, 3);  // L1 = 3, L2 = 4, W = 8
  // The words are appended after those of the preceding analysis.
  EnumerateStandard(s, 0, 0, 1);
  if (s.enumeration_ok) EnumerateDual(s, 0, 0, 1);
}

}  // namespace sdcodes
