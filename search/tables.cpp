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
                              bool from_matrix) {
  const AnalysisSettings settings{run.target_dimension, run.penultimate_dimension,
                                  current_class, run.log_file};
  const AnalysisResult r = AnalyseCode(analysis, settings, k, n, from_matrix);
  run.distance8_levels += r.distance8_levels;
  incidence.count = r.selected_count;
  return r;
}

namespace {

// kSpreadBytes[x]: the eight bits of x as eight bytes 0/1, bit 7 in the
// first byte (lowest address) and bit 0 in the last, so that eight
// coordinates of a word, highest bit first, become eight incidence bytes
// with one store.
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

}  // namespace

void BuildIncidence(const AnalysisState& analysis, WordIncidence& W, int n) {
  // Byte j+1 of row i+1 is coordinate j+1 of word i, bit n-1-j.  Eight
  // bytes at a time from the top; when n is no multiple of 8 the last eight
  // end at byte n and overlap the ones before with the same values, so no
  // byte past n is touched.  (The table assumes a little-endian machine.)
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
  for (int i = 0; i < W.count; ++i) {
    const Word w = analysis.selected_words[i];
    std::uint8_t* row = W.rows[i + 1];
    if (n < 8) {
      for (int j = 0; j < n; ++j) row[j + 1] = static_cast<std::uint8_t>((w >> (n - 1 - j)) & 1);
      continue;
    }
    int j = 0;
    for (; j + 8 <= n; j += 8) {
      const std::uint64_t bytes = kSpreadBytes.bytes[(w >> (n - 8 - j)) & 0xff];
      std::memcpy(row + j + 1, &bytes, 8);
    }
    if (j < n) {
      const std::uint64_t bytes = kSpreadBytes.bytes[w & 0xff];
      std::memcpy(row + n - 7, &bytes, 8);
    }
  }
}

void AccumulateWordClasses(AnalysisState& analysis, int count, int n) {
  for (int i = 0; i < count; ++i) {
    const Word w = analysis.selected_words[i];
    const std::int32_t label = analysis.selected_word_classes[i];
    // Each coordinate collects the class labels of the selected words
    // through it: an invariant that separates coordinates before the
    // canonical search.  Only the word's own coordinates are visited.
    Word bits = w & ((n >= 64) ? ~Word{0} : ((Word{1} << n) - 1));
    while (bits != 0) {
      const int b = __builtin_ctzll(bits);
      bits &= bits - 1;
      analysis.column_invariants[n - 1 - b] += label;
    }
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
