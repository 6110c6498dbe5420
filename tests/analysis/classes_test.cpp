// Word classes, their order, the greedy basis and the selected words, on
// small hand-made word sets.
#include "tests/analysis/analysis_fixture.h"

using namespace sdcodes;

namespace sdcodes::analysistest {
namespace {

struct SyntheticWord {
  Word word;
  int half_weight;
  int invariant;
};

void LoadWords(GeneratorState& s, int k, int n, const std::vector<SyntheticWord>& words) {
  SetCoordinateBits(s, k, n);
  s.analysis.stored_count = static_cast<int>(words.size());
  for (std::size_t i = 0; i < words.size(); ++i) {
    s.analysis.stored_words[i] = words[i].word;
    s.analysis.half_weights[i] = words[i].half_weight;
    s.analysis.word_invariants[i] = words[i].invariant;
  }
}

void Partition(GeneratorState& s) {
  s.analysis.class_count = ClassPartition(s.analysis);
  SortWordsByClass(s.analysis);
  BuildBasis(s.analysis);
}

// Classes sorted by size, then half weight, then invariant; the words of a
// class keep their order; a class that adds a basis row is selected whole,
// even when its words depend on later classes.
TEST(Classes, OrderBasisAndSelection) {
  GeneratorState& s = GlobalState();
  const std::vector<SyntheticWord> words = {
      {0b000011, 2, 9},  // C (size 3)
      {0b011000, 1, 7},  // B2 (size 2, half weight 1, invariant 7)
      {0b110000, 1, 5},  // A  (size 1)
      {0b000110, 2, 9},  // C
      {0b101000, 1, 7},  // B2
      {0b000101, 2, 9},  // C
      {0b100100, 1, 3},  // B1 (size 2, invariant 3: before B2)
      {0b010100, 1, 3},  // B1
  };
  LoadWords(s, 4, 6, words);
  Partition(s);
  ASSERT_EQ(s.analysis.class_count, 4);
  const int sizes[] = {1, 2, 2, 3}, invariants[] = {5, 3, 7, 9};
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(s.analysis.class_size[c], sizes[c]);
    EXPECT_EQ(s.analysis.class_invariant[c], invariants[c]);
  }
  EXPECT_EQ(s.analysis.class_start[4], 8);
  const Word sorted[] = {0b110000, 0b100100, 0b010100, 0b011000,
                         0b101000, 0b000011, 0b000110, 0b000101};
  for (int i = 0; i < 8; ++i) { EXPECT_EQ(s.analysis.sorted_words[i], sorted[i]) << i; }
  // A gives one row, B1 one (its second word is dependent), B2 one (its
  // second word is dependent), C's first word completes the rank.
  EXPECT_EQ(s.analysis.basis_rank, 4);
  EXPECT_EQ(s.analysis.class_used[0] + s.analysis.class_used[1] + s.analysis.class_used[2] + s.analysis.class_used[3], 4);
  const int count = CollectSelectedWords(s.analysis);
  EXPECT_EQ(count, 8);
  for (int i = 0; i < count; ++i) { EXPECT_EQ(s.analysis.selected_words[i], sorted[i]); }
  EXPECT_EQ(s.analysis.selected_word_classes[0], 3 * 5 + 1);
  EXPECT_EQ(s.analysis.selected_word_classes[7], 3 * 9 + 2);
  EXPECT_TRUE(ClassTablesClear(s));

  // Dimension 3: the last class is not needed and not selected.
  LoadWords(s, 3, 6, words);
  Partition(s);
  EXPECT_EQ(s.analysis.basis_rank, 3);
  EXPECT_EQ(s.analysis.class_used[3], 0);
  EXPECT_EQ(CollectSelectedWords(s.analysis), 5);
  EXPECT_TRUE(ClassTablesClear(s));
}

// A level whose words do not span the code clears the tables at once.
TEST(Classes, NonSpanningLevelClearsTables) {
  GeneratorState& s = GlobalState();
  LoadWords(s, 3, 6, {{0b110000, 1, 1}, {0b011000, 1, 1}, {0b101000, 1, 2}});
  Partition(s);
  EXPECT_EQ(s.analysis.basis_rank, 2);
  EXPECT_TRUE(ClassTablesClear(s));
}

// The basis is in reduced echelon form on the smallest columns.
TEST(Classes, BasisIsReduced) {
  GeneratorState& s = GlobalState();
  std::mt19937_64 rng(2);
  Code c = testsupport::RandomSelfDual(12, rng);
  std::vector<SyntheticWord> words;
  for (std::uint64_t w : testsupport::WordsUpTo(c, 8))
    words.push_back({w, testsupport::Weight64(w) / 2, static_cast<int>(w % 7)});
  LoadWords(s, 12, 24, words);
  Partition(s);
  if (s.analysis.basis_rank == 12) {
    for (int i = 0; i < 12; ++i) {
      const Word pivot = Word{1} << (63 - __builtin_clzll(s.analysis.basis_rows[i]));
      for (int j = 0; j < 12; ++j)
        if (j != i) { EXPECT_EQ(s.analysis.basis_rows[j] & pivot, 0u); }
    }
    CollectSelectedWords(s.analysis);
  }
  EXPECT_TRUE(ClassTablesClear(s));
}

// A level is passed over without classes exactly when its words span less
// than the code and are at most 55 (more words could give the class count
// diagnostic); the rank it leaves is the rank of the words.  Prefixes of the
// low-weight words of random codes, taken as words of a code of their own
// dimension (spanning or not) and of one more (never spanning), on both
// sides of the 55-word bound.
TEST(Classes, SkipsExactlyTheLevelsThatCannotSpan) {
  GeneratorState& s = GlobalState();
  std::mt19937_64 rng(9);
  for (int trial = 0; trial < 6; ++trial) {
    const int k = 6 + 3 * trial;
    Code c = testsupport::RandomSelfDual(k, rng);
    std::vector<std::uint64_t> all = testsupport::WordsUpTo(c, 8);
    std::shuffle(all.begin(), all.end(), rng);
    const int sizes[] = {0, 1, k - 1, k, k + 3, 40, 55, 56, 80};
    for (int m : sizes) {
      if (m > static_cast<int>(all.size())) continue;
      std::vector<SyntheticWord> words;
      for (int i = 0; i < m; ++i)
        words.push_back({all[i], testsupport::Weight64(all[i]) / 2, 0});
      const int rank = Rank(std::vector<std::uint64_t>(all.begin(), all.begin() + m));
      for (int dimension : {k, k + 1}) {
        LoadWords(s, dimension, 2 * k, words);
        s.analysis.basis_rank = -1;
        const bool expect = m <= 55 && rank < dimension;
        EXPECT_EQ(SkipUnspanningLevel(s.analysis), expect)
            << "k=" << k << " dimension=" << dimension << " m=" << m;
        EXPECT_EQ(s.analysis.basis_rank, expect ? rank : -1)
            << "k=" << k << " dimension=" << dimension << " m=" << m;
      }
    }
  }
}

// More than 111 classes fit; the diagnostic is shown after every word
// processed while there are exactly 111 classes.
TEST(Classes, ManyClassesNeverOverrun) {
  GeneratorState& s = GlobalState();
  std::vector<SyntheticWord> words;
  for (int i = 0; i < 111; ++i) words.push_back({Word(i + 1), 1 + i / 100, i % 100});
  for (int i = 0; i < 5; ++i) words.push_back({Word(500 + i), 1, 0});  // class 0 again
  for (int i = 0; i < 300; ++i) words.push_back({Word(1000 + i), 3 + i / 119, i % 119});
  LoadWords(s, 20, 40, words);
  CapturedLog log(s);
  s.analysis.class_count = ClassPartition(s.analysis);
  EXPECT_EQ(s.analysis.class_count, 411);
  EXPECT_EQ(CountOccurrences(log.Text(), "NNNN:111 "), 6);
  EXPECT_NE(log.Text().find("416 FFFFF: 411 \n"), std::string::npos);
  SortWordsByClass(s.analysis);
  EXPECT_EQ(s.analysis.class_start[s.analysis.class_count], 416);
  for (int c = 1; c < s.analysis.class_count; ++c) {
    EXPECT_LE(s.analysis.class_size[c - 1], s.analysis.class_size[c]);
    EXPECT_EQ(s.analysis.class_start[c], s.analysis.class_start[c - 1] + s.analysis.class_size[c - 1]);
  }
  BuildBasis(s.analysis);
  if (s.analysis.basis_rank == 20) CollectSelectedWords(s.analysis);
  EXPECT_TRUE(ClassTablesClear(s));
}

}  // namespace
}  // namespace sdcodes::analysistest
