// Working tables of the augmentation search: the centred Word layout of a
// code, the incidence structure handed to the canonical search, and the
// action of the automorphism group on the basis of a code.
#include "search/search.h"

#include <cstring>

#include "analysis/analyse.h"

namespace sdcodes {

void PackLevelRows(LevelCode& L, const GeneratorMatrix& M, int n, int k) {
  for (int r = 0; r <= k && r < kRows; ++r) L.rows[r] = 0;
  for (int i = 0; i < k; ++i)
    for (int j = 0; j < n; ++j)
      if (M.entries[i][j] != 0) L.rows[k - 1 - i] |= Word{1} << (n - 1 - j);
  // Centre the code, leaving room for new columns on both sides.
  for (int r = 0; r < k; ++r) L.rows[r] <<= LayoutLowestBit(k);
}

AnalysisResult AnalyseRunCode(AnalysisState& analysis, RunState& run,
                              std::int32_t current_class,
                              WordIncidence& incidence, int k, int n,
                              bool from_matrix, int known_min_weight) {
  const AnalysisSettings settings{run.target_dimension, run.penultimate_dimension,
                                  current_class, run.log_file, kSearchVariant,
                                  known_min_weight};
  const AnalysisResult r = AnalyseCode(analysis, settings, k, n, from_matrix);
  run.distance8_levels += r.distance8_levels;
  incidence.count = r.selected_count;
  return r;
}

namespace {

// kSpreadBytes[x]: the eight bits of x as eight bytes 0/1, bit 7 in the
// first byte (lowest address) and bit 0 in the last, so that eight
// coordinates of a word, highest bit first, are added to eight byte
// counters at once (AccumulateWordClasses).
struct SpreadTable {
  std::uint64_t bytes[256];
  constexpr SpreadTable() : bytes() {
    for (int x = 0; x < 256; ++x) {
      std::uint64_t v = 0;
      for (int t = 0; t < 8; ++t) v |= static_cast<std::uint64_t>((x >> (7 - t)) & 1) << (8 * t);
      bytes[x] = v;
    }
  }
};
constexpr SpreadTable kSpreadBytes;

// The 64 bits of w in reverse order (bit b to bit 63 - b): the halves, then
// ever smaller blocks, swapped.
Word ReverseBits(Word w) {
  w = __builtin_bswap64(w);
  w = ((w >> 4) & 0x0F0F0F0F0F0F0F0FULL) | ((w & 0x0F0F0F0F0F0F0F0FULL) << 4);
  w = ((w >> 2) & 0x3333333333333333ULL) | ((w & 0x3333333333333333ULL) << 2);
  w = ((w >> 1) & 0x5555555555555555ULL) | ((w & 0x5555555555555555ULL) << 1);
  return w;
}

}  // namespace

Word IncidenceRow(Word w, int n) {
  // Coordinate c is bit n - c of w; reversed it is bit 63 - n + c.
  const Word coordinates = ((Word{1} << n) - 1) << (64 - n);
  return (ReverseBits(w) & coordinates) >> (63 - n);
}

void BuildIncidence(const AnalysisState& analysis, WordIncidence& W, int n) {
  for (int i = 0; i < W.count; ++i) W.rows[i + 1] = IncidenceRow(analysis.selected_words[i], n);
}

namespace {

// column_invariants[n-1-b] += label for every bit b of the words, one bit
// at a time.
void AddLabelByBits(AnalysisState& analysis, const Word* words, int count,
                    std::int32_t label, Word mask, int n) {
  for (int i = 0; i < count; ++i) {
    for (Word bits = words[i] & mask; bits != 0; bits &= bits - 1)
      analysis.column_invariants[n - 1 - __builtin_ctzll(bits)] += label;
  }
}

// The same by counting: the words are added up column by column in byte
// counters, eight columns to a 64-bit accumulator (kSpreadBytes puts bit
// 8c+7-t of chunk c into byte t), and every column then gains label times
// its count.  The sum is the same integer as the one-by-one additions.
void AddLabelByCounts(AnalysisState& analysis, const Word* words, int count,
                      std::int32_t label, Word mask, int n) {
  constexpr int kChunks = 6;  // 48 columns >= 42
  std::int32_t column_count[8 * kChunks] = {};
  for (int start = 0; start < count; start += 255) {
    // At most 255 words per pass: no byte counter overflows.
    const int end = count - start > 255 ? start + 255 : count;
    std::uint64_t sums[kChunks] = {};
    for (int i = start; i < end; ++i) {
      const Word w = words[i] & mask;
      for (int c = 0; c < kChunks; ++c) sums[c] += kSpreadBytes.bytes[(w >> (8 * c)) & 0xff];
    }
    for (int c = 0; c < kChunks; ++c)
      for (int t = 0; t < 8; ++t)
        column_count[8 * c + 7 - t] += static_cast<std::int32_t>((sums[c] >> (8 * t)) & 0xff);
  }
  for (int b = 0; b < n; ++b) analysis.column_invariants[n - 1 - b] += label * column_count[b];
}

}  // namespace

void AccumulateWordClasses(AnalysisState& analysis, int count, int n) {
  // Each coordinate collects the class labels of the selected words through
  // it: an invariant that separates coordinates before the canonical
  // search.  The selected words come class by class, so the labels come in
  // runs; a long run is counted column by column and multiplied by its
  // label, a short one added bit by bit.
  const Word mask = (n >= 64) ? ~Word{0} : ((Word{1} << n) - 1);
  const Word* words = analysis.selected_words;
  const std::int32_t* labels = analysis.selected_word_classes;
  constexpr int kCountedRun = 12;
  int i = 0;
  while (i < count) {
    const std::int32_t label = labels[i];
    int end = i + 1;
    while (end < count && labels[end] == label) ++end;
    if (end - i >= kCountedRun && n <= 48)
      AddLabelByCounts(analysis, words + i, end - i, label, mask, n);
    else
      AddLabelByBits(analysis, words + i, end - i, label, mask, n);
    i = end;
  }
}

void ComputeActionMatrices(const CanonResult& canon, SearchState& search,
                           const GeneratorMatrix& M) {
  const int k = M.k;
  // A generator maps basis row r to a codeword whose first k entries (the
  // identity part of the standard form) are its coordinates in the basis.
  for (int j = 1; j <= canon.aut_generator_count; ++j) {
    Word* A = search.action_matrices[j];
    const std::int32_t* perm = canon.aut_generators[j];
    for (int r = 0; r < k; ++r) A[r] = 0;
    for (int r = 1; r <= k; ++r)
      for (int c = 1; c <= k; ++c)
        if (M.entries[r][perm[c]] == 1) A[r - 1] |= Word{1} << (k - c);
  }
}

}  // namespace sdcodes
