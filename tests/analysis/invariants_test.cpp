// The pair invariants against their definitions, sums over the pairs of
// recorded words: the fast forms must give the very same integers, since the
// classes they make choose every written representative.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "analysis/steps.h"
#include "canon/popcount.h"

using namespace sdcodes;

namespace {

struct WordSet {
  int n;
  std::vector<Word> words;
};

std::unique_ptr<AnalysisState> Load(const WordSet& set, SearchVariant variant) {
  auto s = std::make_unique<AnalysisState>();
  s->settings.variant = variant;
  s->code_length = set.n;
  s->min_vector_weight = 2;
  for (int j = 0; j < set.n; ++j) s->coordinate_bit[j] = Word{1} << (set.n - 1 - j);
  s->stored_count = static_cast<std::int32_t>(set.words.size());
  for (std::size_t i = 0; i < set.words.size(); ++i) {
    s->stored_words[i] = set.words[i];
    s->half_weights[i] = Weight(set.words[i]) / 2;
  }
  return s;
}

// inv(a) = sum over the other words b of d(a, b) + h(a) + h(b), mod 119.
std::vector<std::int32_t> PairDistanceWordInvariants(const WordSet& set) {
  const std::size_t m = set.words.size();
  std::vector<std::int64_t> inv(m, 0);
  for (std::size_t i = 0; i < m; ++i)
    for (std::size_t j = 0; j < m; ++j)
      if (i != j)
        inv[i] += Weight(set.words[i] ^ set.words[j]) + Weight(set.words[i]) / 2 +
                  Weight(set.words[j]) / 2;
  std::vector<std::int32_t> out;
  for (std::int64_t v : inv) out.push_back(static_cast<std::int32_t>(v % 119));
  return out;
}

// Column j: the sum of d(a, b) over the pairs a < b through j, mod 1111,
// mod n - 3.
std::vector<std::int32_t> PairIntersectionColumns(const WordSet& set) {
  const int n = set.n;
  std::vector<std::int64_t> sums(n, 0);
  for (std::size_t i = 0; i < set.words.size(); ++i)
    for (std::size_t j = i + 1; j < set.words.size(); ++j)
      for (int c = 0; c < n; ++c) {
        const Word bit = Word{1} << (n - 1 - c);
        if ((set.words[i] & set.words[j] & bit) != 0)
          sums[c] += Weight(set.words[i] ^ set.words[j]);
      }
  std::vector<std::int32_t> out;
  for (std::int64_t v : sums) out.push_back(static_cast<std::int32_t>(v % 1111) % (n - 3));
  return out;
}

// Random sets of even-weight words, light ones (as a first level records)
// and dense ones, up to the largest sets each invariant is used for.
std::vector<WordSet> RandomSets() {
  std::mt19937_64 rng(20270102);
  std::vector<WordSet> sets;
  const struct { int n, m, weight; } shapes[] = {
      {8, 1, 4},   {12, 7, 4},   {24, 40, 8},  {38, 149, 8},
      {40, 149, 20}, {42, 499, 10}, {40, 300, 6}, {16, 64, 0},
  };
  for (const auto& shape : shapes) {
    WordSet set{shape.n, {}};
    for (int i = 0; i < shape.m; ++i) {
      Word w = 0;
      if (shape.weight == 0) {
        // Any even weight.
        w = rng() & ((Word{1} << shape.n) - 1);
        if (Weight(w) % 2 != 0) w ^= 1;
      } else {
        while (Weight(w) < shape.weight) w |= Word{1} << (rng() % shape.n);
      }
      set.words.push_back(w);
    }
    sets.push_back(set);
  }
  return sets;
}

// The column sets by bit position, both forms, against their definition.
TEST(ColumnSets, CountAndXorTheWordsThroughEveryBit) {
  for (const WordSet& set : RandomSets()) {
    SCOPED_TRACE("n = " + std::to_string(set.n) + ", m = " + std::to_string(set.words.size()));
    const int m = static_cast<int>(set.words.size());
    std::int32_t expect_through[64] = {};
    Word expect_xor[64] = {};
    for (Word w : set.words)
      for (int b = 0; b < 64; ++b)
        if (w >> b & 1) {
          expect_through[b] += 1;
          expect_xor[b] ^= w;
        }
    for (auto form : {&ColumnSets, &ColumnSetsPlain}) {
      std::int32_t through[64] = {};
      Word column_xor[64] = {};
      form(set.words.data(), m, through, column_xor);
      for (int b = 0; b < 64; ++b) {
        ASSERT_EQ(through[b], expect_through[b]) << "bit " << b;
        ASSERT_EQ(column_xor[b], expect_xor[b]) << "bit " << b;
      }
    }
  }
}

// The transposed bit matrix of up to 64 words, the column sums of word
// values and the words' covers, against their definitions.
TEST(ColumnSets, TransposeAndValueSumsByEveryBit) {
  for (const WordSet& set : RandomSets()) {
    SCOPED_TRACE("n = " + std::to_string(set.n) + ", m = " + std::to_string(set.words.size()));
    const int m = static_cast<int>(set.words.size());
    const int count = std::min(m, 64);
    Word columns[64] = {};
    TransposeWords(set.words.data(), count, columns);
    std::vector<std::int32_t> values(set.words.size());
    for (int i = 0; i < m; ++i) values[i] = 3 * i + 1;
    std::int64_t sums[64] = {};
    ColumnValueSums(set.words.data(), values.data(), m, sums);
    // Covers by counts of every size (bit-sliced, up to 2^31 - 1).
    std::int32_t through[64] = {};
    for (int b = 0; b < set.n; ++b) through[b] = b % 3 == 0 ? 0x7fffffff - b : 1000 * b + 7;
    std::vector<std::int64_t> cover(set.words.size());
    WordCovers(set.words.data(), m, through, cover.data());
    for (int i = 0; i < m; ++i) {
      std::int64_t expect = 0;
      for (int b = 0; b < 64; ++b)
        if (set.words[i] >> b & 1) expect += through[b];
      ASSERT_EQ(cover[i], expect) << "word " << i;
    }
    for (int b = 0; b < 64; ++b) {
      Word expect_column = 0;
      std::int64_t expect_sum = 0;
      for (int i = 0; i < m; ++i)
        if (set.words[i] >> b & 1) {
          if (i < count) expect_column |= Word{1} << i;
          expect_sum += values[i];
        }
      ASSERT_EQ(columns[b], expect_column) << "bit " << b;
      ASSERT_EQ(sums[b], expect_sum) << "bit " << b;
    }
  }
}

TEST(PairInvariants, EqualTheirSumsOverPairs) {
  for (const WordSet& set : RandomSets()) {
    SCOPED_TRACE("n = " + std::to_string(set.n) + ", m = " + std::to_string(set.words.size()));
    for (SearchVariant variant : {SearchVariant::kDistance4, SearchVariant::kDistance6}) {
      auto s = Load(set, variant);
      ColumnCountInvariant(*s);
      PairDistanceClassVector(*s);
      const std::vector<std::int32_t> expected = PairDistanceWordInvariants(set);
      for (std::size_t i = 0; i < set.words.size(); ++i)
        ASSERT_EQ(s->word_invariants[i], expected[i]) << "word " << i;

      if (set.words.size() >= static_cast<std::size_t>(kPairIntersectionWordLimit)) continue;
      s = Load(set, variant);
      PairIntersectionClassVector(*s);
      const std::vector<std::int32_t> columns = PairIntersectionColumns(set);
      for (int c = 0; c < set.n; ++c) ASSERT_EQ(s->column_invariants[c], columns[c]) << c;
    }
  }
}

}  // namespace
