// Invariants of the recorded words and of the columns.
//
// Everything here is computed from the set of recorded words and from
// coordinate-free quantities (weights, distances, intersections), so a
// coordinate permutation that maps the code onto itself maps each column (or
// word) to one with the same value.  A union of whole column classes, or the
// XOR of a whole class of words, is therefore fixed by every automorphism.
#include "analysis/steps.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "canon/popcount.h"
#include "state/checks.h"

namespace sdcodes {

namespace {

constexpr int kWordBits = 64;

// The moduli and weights of the invariants.
// These numbers decide which code of every equivalence class is printed and
// in which form: changing any of them changes every output file (the codes
// found stay the same classes, but other representatives are written).
constexpr int kInvariantModulus = 119;   // word invariants, column counts
constexpr int kColumnSumModulus = 1111;  // column sums of word values
// A word's invariant: 11 x its distance to the second vector + 3 x its half
// weight + 7 x its distance to the reference vector.
constexpr int kSecondVectorWeight = 11;
constexpr int kHalfWeightWeight = 3;
constexpr int kReferenceWeight = 7;
// Columns of the special vector are lifted above every column outside it.
constexpr int kSpecialColumnOffset = 7;

// The class tables are indexed by the word invariant.
static_assert(kInvariantModulus <=
              static_cast<int>(sizeof(AnalysisState::class_count_table[0]) /
                               sizeof(std::int32_t)));

// Picks the smallest admissible class among the values lo..hi of
// class_histogram (ties: the smaller value) and returns its columns as a Word.
// Classes of at most three columns are too small to pin anything down; the
// distance-6 builds ask for more columns than a found vector must exceed.
Word SmallestClassVector(AnalysisState& s, const std::int32_t* values, int lo,
                         int hi) {
  int best = -1;
  int min = kCoordinateSlots;  // more than any class has
  for (int v = lo; v <= hi; ++v) {
    const int c = s.class_histogram[v];
    const bool big_enough =
        ForDistance4(s) ? (c > 3) : (c >= 2 * s.min_vector_weight);
    if (big_enough && c < min) {
      best = v;
      min = c;
    }
  }
  Word vector = 0;
  if (best < 0) return vector;
  for (int j = 0; j < s.code_length; ++j)
    if (values[j] == best) vector ^= s.coordinate_bit[j];
  return vector;
}

std::int64_t SumOfWeights(const Word* w, int m) {
  std::int64_t sum = 0;
  for (int i = 0; i < m; ++i) sum += Weight(w[i]);
  return sum;
}

inline bool Contains(const AnalysisState& s, Word x, int column) {
  return (x & s.coordinate_bit[column]) != 0;
}

}  // namespace

// Word by word, bit by bit; the stores go to local tables, which cannot
// alias the words.
void ColumnSetsPlain(const Word* words, int m, std::int32_t* through, Word* column_xor) {
  for (int i = 0; i < m; ++i) {
    const Word w = words[i];
    for (Word x = w; x != 0; x &= x - 1) {
      const int b = __builtin_ctzll(x);
      through[b] += 1;
      column_xor[b] ^= w;
    }
  }
}

#if defined(__x86_64__)
namespace {

// The same with AVX-512: eight bit positions per register, lane j of group
// g standing for bit 8 g + j, and a word added to the lanes of its own bits
// (its byte g is the lane mask of group g) by one masked XOR and one masked
// add per group.  The accumulators stay in registers; no chain runs through
// memory as the plain form's through[b] and column_xor[b] do when the same
// bit comes again.
constexpr int kColumnGroups = (kMaxCodeLength + 7) / 8;

[[gnu::target("avx512f")]] void ColumnSetsAvx512(const Word* words, int m,
                                                 std::int32_t* through, Word* column_xor) {
  static_assert(kColumnGroups * 8 <= kWordBits);
  __m512i xors[kColumnGroups];
  __m512i counts[kColumnGroups];
  for (int g = 0; g < kColumnGroups; ++g) xors[g] = counts[g] = _mm512_setzero_si512();
  const __m512i one = _mm512_set1_epi64(1);
  for (int i = 0; i < m; ++i) {
    const Word w = words[i];
    const __m512i all = _mm512_set1_epi64(static_cast<long long>(w));
    for (int g = 0; g < kColumnGroups; ++g) {
      const __mmask8 lanes = static_cast<__mmask8>(w >> (8 * g));
      xors[g] = _mm512_mask_xor_epi64(xors[g], lanes, xors[g], all);
      counts[g] = _mm512_mask_add_epi64(counts[g], lanes, counts[g], one);
    }
  }
  for (int g = 0; g < kColumnGroups; ++g) {
    alignas(64) long long c[8];
    _mm512_storeu_si512(column_xor + 8 * g, xors[g]);
    _mm512_store_si512(c, counts[g]);
    for (int j = 0; j < 8; ++j) through[8 * g + j] = static_cast<std::int32_t>(c[j]);
  }
}

// sums[b] = the sum of values[i] over the words i holding bit b, as above.
[[gnu::target("avx512f")]] void ColumnValueSumsAvx512(const Word* words, const std::int32_t* values,
                                                      int m, std::int64_t* sums) {
  __m512i acc[kColumnGroups];
  for (int g = 0; g < kColumnGroups; ++g) acc[g] = _mm512_setzero_si512();
  for (int i = 0; i < m; ++i) {
    const Word w = words[i];
    const __m512i value = _mm512_set1_epi64(values[i]);
    for (int g = 0; g < kColumnGroups; ++g)
      acc[g] = _mm512_mask_add_epi64(acc[g], static_cast<__mmask8>(w >> (8 * g)), acc[g], value);
  }
  for (int g = 0; g < kColumnGroups; ++g)
    _mm512_storeu_si512(sums + 8 * g, acc[g]);
}

// columns[b] bit i = bit b of words[i], as above.
[[gnu::target("avx512f")]] void TransposeWordsAvx512(const Word* words, int count,
                                                     Word* columns) {
  __m512i acc[kColumnGroups];
  for (int g = 0; g < kColumnGroups; ++g) acc[g] = _mm512_setzero_si512();
  for (int i = 0; i < count; ++i) {
    const Word w = words[i];
    const __m512i bit = _mm512_set1_epi64(static_cast<long long>(Word{1} << i));
    for (int g = 0; g < kColumnGroups; ++g)
      acc[g] = _mm512_mask_or_epi64(acc[g], static_cast<__mmask8>(w >> (8 * g)), acc[g], bit);
  }
  for (int g = 0; g < kColumnGroups; ++g) _mm512_storeu_si512(columns + 8 * g, acc[g]);
}

// cover[i] = the sum of through[b] over the bits b of words[i].  Bit-sliced:
// with P_t the positions whose count has bit t set, the sum is that of
// 2^t |w & P_t|, eight words at a time with the native popcount of
// VPOPCNTDQ.
[[gnu::target("avx512f,avx512vpopcntdq")]] void WordCoversAvx512(const Word* words, int m,
                                                                 const std::int32_t* through,
                                                                 std::int64_t* cover) {
  std::int32_t largest = 0;
  for (int b = 0; b < kWordBits; ++b) largest = std::max(largest, through[b]);
  Word planes[32] = {};
  int plane_count = 0;
  for (; (largest >> plane_count) != 0; ++plane_count)
    for (int b = 0; b < kWordBits; ++b)
      if (through[b] >> plane_count & 1) planes[plane_count] |= Word{1} << b;
  for (int i = 0; i < m; i += 8) {
    const __mmask8 live = static_cast<__mmask8>(m - i >= 8 ? 0xff : (1u << (m - i)) - 1);
    const __m512i x = _mm512_maskz_loadu_epi64(live, words + i);
    __m512i sum = _mm512_setzero_si512();
    for (int t = 0; t < plane_count; ++t) {
      const __m512i ones = _mm512_popcnt_epi64(
          _mm512_and_si512(x, _mm512_set1_epi64(static_cast<long long>(planes[t]))));
      // The zero-masked shift with every lane selected: GCC 12's header of
      // the plain one reads an uninitialised register (and warns).
      sum = _mm512_add_epi64(
          sum, _mm512_maskz_slli_epi64(static_cast<__mmask8>(0xff), ones, static_cast<unsigned>(t)));
    }
    _mm512_mask_storeu_epi64(cover + i, live, sum);
  }
}

const bool kHaveAvx512 = (__builtin_cpu_init(), __builtin_cpu_supports("avx512f") != 0);
const bool kHaveAvx512Popcount =
    kHaveAvx512 && __builtin_cpu_supports("avx512vpopcntdq") != 0;

}  // namespace
#endif

void WordCovers(const Word* words, int m, const std::int32_t* through, std::int64_t* cover) {
#if defined(__x86_64__)
  if (kHaveAvx512Popcount) return WordCoversAvx512(words, m, through, cover);
#endif
  for (int i = 0; i < m; ++i) {
    std::int64_t sum = 0;
    for (Word x = words[i]; x != 0; x &= x - 1) sum += through[__builtin_ctzll(x)];
    cover[i] = sum;
  }
}

void TransposeWords(const Word* words, int count, Word* columns) {
#if defined(__x86_64__)
  if (kHaveAvx512) return TransposeWordsAvx512(words, count, columns);
#endif
  for (int i = 0; i < count; ++i)
    for (Word x = words[i]; x != 0; x &= x - 1) columns[__builtin_ctzll(x)] |= Word{1} << i;
}

void ColumnValueSums(const Word* words, const std::int32_t* values, int m, std::int64_t* sums) {
#if defined(__x86_64__)
  if (kHaveAvx512) return ColumnValueSumsAvx512(words, values, m, sums);
#endif
  for (int i = 0; i < m; ++i)
    for (Word x = words[i]; x != 0; x &= x - 1) sums[__builtin_ctzll(x)] += values[i];
}

void ColumnSets(const Word* words, int m, std::int32_t* through, Word* column_xor) {
#if defined(__x86_64__)
  if (kHaveAvx512) return ColumnSetsAvx512(words, m, through, column_xor);
#endif
  ColumnSetsPlain(words, m, through, column_xor);
}

void ColumnCountInvariant(AnalysisState& s) {
  const int n = s.code_length;
  const int m = s.stored_count;
  std::int32_t through[kWordBits] = {};
  Word column_xor[kWordBits] = {};
  ColumnSets(s.stored_words, m, through, column_xor);
  for (int j = 0; j < n; ++j) {
    const int b = n - 1 - j;
    s.column_word_counts[j] = through[b];
    s.column_xor[j] = column_xor[b];
    s.column_weights[j] = Weight(column_xor[b]);
    s.column_invariants[j] = (s.column_weights[j] * through[b]) % kInvariantModulus;
  }
}

void ColumnClassVector(AnalysisState& s) {
  const int n = s.code_length;
  for (int v = 0; v < 50; ++v) s.class_histogram[v] = 0;
  s.column_class_vector = 0;
  int lo = 0;
  if (!s.vector_found) {
    for (int j = 0; j < n; ++j) {
      const int value = Weight(s.column_xor[j]);
      s.column_weights[j] = value;
      s.class_histogram[value] += 1;
    }
  } else {
    // Only columns of the special vector can form the class.
    for (int j = 0; j < n; ++j) {
      const int value = Contains(s, s.special_vector, j)
                            ? Weight(s.column_xor[j]) + kSpecialColumnOffset
                            : 0;
      s.column_weights[j] = value;
      s.class_histogram[value] += 1;
    }
    lo = 1;
  }
  s.column_class_vector = SmallestClassVector(s, s.column_weights, lo, n);
}

// A word's pair-distance invariant is the sum, over the other recorded
// words, of their distance plus both half weights.  The distance of two
// words is wt(a) + wt(b) - 2 |a & b|, and the intersections with one word
// a, summed over every recorded word, are the sum over the columns of a of
// the number of recorded words through that column.  So with W the sum of
// the weights, H the sum of the half weights and cover(a) that column sum
// (the word itself included, which adds wt(a) and is cancelled by the
// distance 0 of a to itself),
//   inv(a) = m wt(a) + W - 2 cover(a) + (m - 1) h(a) + H - h(a),
// the same integer as the sum over the pairs, in m x wt steps instead of
// m^2 / 2.
void PairDistanceClassVector(AnalysisState& s) {
  const int n = s.code_length;
  const int m = s.stored_count;
  const Word* w = s.stored_words;
  const std::int32_t* h = s.half_weights;
  std::int32_t* inv = s.word_invariants;
  // The recorded words through each bit, from ColumnCountInvariant.
  std::int32_t through[kWordBits] = {};
  std::int64_t total_weight = 0;
  for (int j = 0; j < n; ++j) {
    through[n - 1 - j] = s.column_word_counts[j];
    total_weight += s.column_word_counts[j];
  }
  std::int64_t total_half = 0;
  for (int i = 0; i < m; ++i) total_half += h[i];
  SDCODES_CHECK(total_weight == SumOfWeights(w, m), "the column counts are of these words");
  SDCODES_CHECK(m < kPairDistanceWordLimit, "few enough words for the cover table");
  std::int64_t cover[kPairDistanceWordLimit];
  WordCovers(w, m, through, cover);
  for (int i = 0; i < m; ++i) {
    const std::int64_t sum = std::int64_t{m} * Weight(w[i]) + total_weight - 2 * cover[i] +
                             std::int64_t{m - 1} * h[i] + total_half - h[i];
    inv[i] = static_cast<std::int32_t>(sum % kInvariantModulus);
  }
  std::int64_t column_sums[kWordBits] = {};
  ColumnValueSums(w, inv, m, column_sums);
  for (int j = 0; j < n; ++j)
    s.column_invariants[j] =
        static_cast<std::int32_t>(column_sums[n - 1 - j] % kColumnSumModulus % n);
  for (int v = 0; v < kCoordinateSlots; ++v) s.class_histogram[v] = 0;
  for (int j = 0; j < n; ++j) s.class_histogram[s.column_invariants[j]] += 1;
  s.pair_class_vector = SmallestClassVector(s, s.column_invariants, 0, n);
}

// A column's pair-intersection invariant is the sum of the distances of the
// pairs of recorded words that both contain it.  Let S be the words through
// column c (k of them, of total weight A), and k(c, c') the number of them
// through column c' as well.  Over the pairs of S, wt(a) + wt(b) sums to
// (k - 1) A and |a & b| to the sum over c' of C(k(c, c'), 2) (c' = c
// included), so
//   sum(c) = (k - 1) A - sum over c' of k(c, c') (k(c, c') - 1),
// the same integer as the sum over the pairs.  The k(c, c') are popcounts
// of the columns' word sets, kept as bit sets over the recorded words.
void PairIntersectionClassVector(AnalysisState& s) {
  const int n = s.code_length;
  const int m = s.stored_count;
  const Word* w = s.stored_words;
  SDCODES_CHECK(m < kPairIntersectionWordLimit, "few enough words for the column word sets");
  constexpr int kBlocks = (kPairIntersectionWordLimit + kWordBits - 1) / kWordBits;
  const int blocks = (m + kWordBits - 1) / kWordBits;
  Word words_through[kWordBits][kBlocks] = {};
  for (int t = 0; t < blocks; ++t) {
    Word block[kWordBits] = {};
    TransposeWords(w + t * kWordBits, std::min(kWordBits, m - t * kWordBits), block);
    for (int b = 0; b < n; ++b) words_through[b][t] = block[b];
  }
  std::int32_t weights[kPairIntersectionWordLimit];
  for (int i = 0; i < m; ++i) weights[i] = Weight(w[i]);
  std::int64_t weight_through[kWordBits] = {};
  ColumnValueSums(w, weights, m, weight_through);
  // k(c, c') is symmetric: each pair of columns is counted once, for both.
  std::int64_t through[kWordBits] = {};
  std::int64_t shared[kWordBits] = {};
  for (int b = 0; b < n; ++b) {
    for (int t = 0; t < blocks; ++t) through[b] += Weight(words_through[b][t]);
    shared[b] += through[b] * (through[b] - 1);
    for (int c = b + 1; c < n; ++c) {
      std::int64_t both = 0;
      for (int t = 0; t < blocks; ++t) both += Weight(words_through[b][t] & words_through[c][t]);
      shared[b] += both * (both - 1);
      shared[c] += both * (both - 1);
    }
  }
  std::int64_t sums[kColumns] = {};
  for (int b = 0; b < n; ++b) sums[n - 1 - b] = (through[b] - 1) * weight_through[b] - shared[b];
  // For n = 2 the modulus is -1 and every value becomes 0, as for n = 4.
  for (int j = 0; j < n; ++j)
    s.column_invariants[j] =
        static_cast<std::int32_t>(sums[j] % kColumnSumModulus) % (n - 3);
  for (int v = 0; v < kCoordinateSlots; ++v) s.class_histogram[v] = 0;
  for (int j = 0; j < n; ++j) s.class_histogram[s.column_invariants[j]] += 1;
  s.pair_class_vector = SmallestClassVector(s, s.column_invariants, 0, n);
}

void WordInvariants(AnalysisState& s, Word second_vector) {
  const int m = s.stored_count;
  const Word ref = s.reference_vector;
  for (int i = 0; i < m; ++i) {
    const Word w = s.stored_words[i];
    s.word_invariants[i] = (kSecondVectorWeight * Weight(w ^ second_vector) +
                            kHalfWeightWeight * s.half_weights[i] +
                            kReferenceWeight * Weight(w ^ ref)) %
                           kInvariantModulus;
  }
}

void RefineVector(AnalysisState& s, Word v, Word& destination) {
  for (int d = 0; d < kColumns; ++d) s.distance_group_xor[d] = 0;
  const int m = s.stored_count;
  for (int i = 0; i < m; ++i) {
    const Word w = s.stored_words[i];
    const int d = Weight(w ^ v);
    if (d >= 1) s.distance_group_xor[d] ^= w;
  }
  int best = kColumns;  // more than any weight
  Word candidate = 0;
  for (int d = 1; d <= kMaxCodeLength; ++d) {
    if (s.distance_group_xor[d] == 0) continue;
    const Word r = s.distance_group_xor[d] & v;
    const int wr = Weight(r);
    if (s.min_vector_weight < wr && wr < best) {
      best = wr;
      candidate = r;
    }
  }
  if (candidate != 0) destination = candidate;
}

}  // namespace sdcodes
