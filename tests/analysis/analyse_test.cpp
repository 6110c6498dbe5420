// The whole analysis: invariance under coordinate permutations, the selected
// words, and the level logic of both variants.
#include "tests/analysis/analysis_fixture.h"

#include "canon/popcount.h"
#include "tests/support/nauty.h"

using namespace sdcodes;

namespace sdcodes::analysistest {
namespace {

using testsupport::Weight64;

// What must not change when the coordinates are permuted.
struct Summary {
  bool ok = false;
  int count = 0;
  int levels = 0;
  bool vector_found = false;
  int special_weight = 0;
  std::vector<int> class_sizes;         // used classes, in class order
  std::vector<int> labels;              // sorted labels of the selected words
  std::vector<int> column_invariants;   // sorted
};

Summary Analyse(GeneratorState& s, const Code& c, bool from_matrix,
                std::mt19937_64* rng = nullptr) {
  Summary out;
  if (from_matrix) {
    LoadMatrix(s, c);
  } else {
    SetCoordinateBits(s, c.k, c.n);
    EXPECT_TRUE(LoadCandidate(s, c, rng));
  }
  std::int32_t k = c.k, n = c.n, count = -1;
  out.ok = AnalyseAndCount(s, k, n, count, from_matrix);
  EXPECT_TRUE(ClassTablesClear(s)) << "class tables left dirty";
  if (!out.ok) return out;
  out.count = count;
  out.levels = s.analysis.analysis_level;
  out.vector_found = s.analysis.vector_found;
  out.special_weight = Weight(s.analysis.special_vector);
  for (int c2 = 0; c2 < s.analysis.class_count; ++c2)
    if (s.analysis.class_used[c2]) out.class_sizes.push_back(s.analysis.class_size[c2]);
  out.labels.assign(s.analysis.selected_word_classes, s.analysis.selected_word_classes + count);
  std::sort(out.labels.begin(), out.labels.end());
  out.column_invariants.assign(s.analysis.column_invariants, s.analysis.column_invariants + c.n);
  std::sort(out.column_invariants.begin(), out.column_invariants.end());
  return out;
}

// The selected words are codewords, span the code and are a union of whole
// classes of the last level's stored words.
void CheckSelection(const GeneratorState& s, const Code& c, int count) {
  const auto all = testsupport::AllCodewords(c);
  std::vector<std::uint64_t> code(all.begin(), all.end());
  std::sort(code.begin(), code.end());
  std::vector<std::uint64_t> selected(s.analysis.selected_words, s.analysis.selected_words + count);
  for (std::uint64_t w : selected)
    ASSERT_TRUE(std::binary_search(code.begin(), code.end(), w)) << "not a codeword";
  EXPECT_EQ(Rank(selected), c.k);
  std::map<std::pair<int, int>, int> stored_per_class, selected_per_class;
  std::map<std::uint64_t, std::pair<int, int>> class_of;
  for (int i = 0; i < s.analysis.stored_count; ++i) {
    const std::pair<int, int> key{s.analysis.half_weights[i], s.analysis.word_invariants[i]};
    stored_per_class[key]++;
    class_of[s.analysis.stored_words[i]] = key;
  }
  for (std::uint64_t w : selected) {
    ASSERT_TRUE(class_of.count(w)) << "selected word not stored";
    selected_per_class[class_of[w]]++;
  }
  for (const auto& [key, n] : selected_per_class)
    EXPECT_EQ(n, stored_per_class[key]) << "class split";
  for (int i = 0; i < count; ++i) {
    const auto key = class_of[s.analysis.selected_words[i]];
    EXPECT_EQ(s.analysis.selected_word_classes[i], 3 * key.second + key.first);
  }
}

// The vector the analysis must find at the first level with words (weight
// bound w_max) of a code analysed from its matrix below the target
// dimension; known = false when the quadratic invariants would be needed.
struct Expected {
  bool known = false;
  bool found = false;
  bool complemented = false;
  bool from_columns = false;
  std::uint64_t v = 0;
};

Expected ExpectedVector(const Code& c, int w_max) {
  Expected e;
  const int n = c.n;
  const auto words = testsupport::WordsUpTo(c, w_max);
  const std::uint64_t ones = (std::uint64_t{1} << n) - 1;
  std::uint64_t v = 0;
  for (std::uint64_t w : words) v ^= w;
  int w = Weight64(v);
  if (w == 0 || w == n) {
    // Columns by the weight of the XOR of the words through them.
    std::vector<int> value(n, 0), histogram(50, 0);
    for (int j = 0; j < n; ++j) {
      std::uint64_t x = 0;
      for (std::uint64_t u : words)
        if (u >> (n - 1 - j) & 1) x ^= u;
      value[j] = Weight64(x);
      histogram[value[j]]++;
    }
    int best = -1, min = 44;
    for (int val = 0; val <= n; ++val)
      if (histogram[val] >= 4 && histogram[val] < min) {
        best = val;
        min = histogram[val];
      }
    v = 0;
    for (int j = 0; j < n; ++j)
      if (value[j] == best) v |= std::uint64_t{1} << (n - 1 - j);
    w = Weight64(v);
    e.from_columns = true;
    if (w == 0 || w == n) return e;  // the pair invariants take over
  }
  const int lower = kDistance4 ? 4 : 2;  // min_vector_weight is 2 here
  std::uint64_t u = v;
  if (w > n / 2 && w < n - lower) u ^= ones;
  if (Weight64(u) < lower) u ^= ones;
  e.known = true;
  e.complemented = (u != v);
  e.found = Weight64(u) > 2 && Weight64(u) < n;
  e.v = u;
  return e;
}

struct InvarianceCase {
  const char* name;
  int kind;  // 0 random, 1 random with d >= 4, 2 Golay, 3 e8^m, 4 i2^2 + e8^2
  int k;
};

class Invariance : public ::testing::TestWithParam<InvarianceCase> {};

Code Build(const InvarianceCase& p, std::mt19937_64& rng) {
  switch (p.kind) {
    case 0: return testsupport::RandomSelfDual(p.k, rng);
    case 1: return RandomCodeWithDistance(p.k, 4, rng);
    case 2: return Golay24();
    case 3: return testsupport::Power(testsupport::ExtendedHamming8(), p.k / 4);
    default:
      return testsupport::DirectSum(testsupport::Power(testsupport::RepetitionI2(), 2),
                                    testsupport::Power(testsupport::ExtendedHamming8(), 2));
  }
}

TEST_P(Invariance, PermutedCodeGivesTheSameAnalysis) {
  const InvarianceCase p = GetParam();
  GeneratorState& s = GlobalState();
  std::mt19937_64 rng(4242 + p.k + 100 * p.kind);
  SetRun(s, 21);
  Code c = Build(p, rng);
  ASSERT_TRUE(testsupport::IsSelfDual(c));
  const Summary a = Analyse(s, c, true);
  ASSERT_TRUE(a.ok);
  CheckSelection(s, c, a.count);
  for (int trial = 0; trial < 3; ++trial) {
    Code d = PermutedStandard(c, rng);
    const Summary b = Analyse(s, d, true);
    ASSERT_TRUE(b.ok);
    CheckSelection(s, d, b.count);
    EXPECT_EQ(a.count, b.count);
    EXPECT_EQ(a.levels, b.levels);
    EXPECT_EQ(a.vector_found, b.vector_found);
    EXPECT_EQ(a.special_weight, b.special_weight);
    EXPECT_EQ(a.class_sizes, b.class_sizes);
    EXPECT_EQ(a.labels, b.labels);
    EXPECT_EQ(a.column_invariants, b.column_invariants);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Codes, Invariance,
    ::testing::Values(InvarianceCase{"random8", 0, 8}, InvarianceCase{"random12", 0, 12},
                      InvarianceCase{"random16", 0, 16}, InvarianceCase{"random20", 0, 20},
                      InvarianceCase{"distance4_12", 1, 12},
                      InvarianceCase{"distance4_15", 1, 15},
                      InvarianceCase{"golay", 2, 12}, InvarianceCase{"e8x3", 3, 12},
                      InvarianceCase{"i2i2e8e8", 4, 10}),
    [](const ::testing::TestParamInfo<InvarianceCase>& info) {
      return std::string(info.param.name);
    });

// The selected words are mapped onto themselves by every automorphism and
// span the code, so their incidence has exactly the code's group.
TEST(Selection, HasTheAutomorphismGroupOfTheCode) {
  if (!testsupport::NautyAvailable()) GTEST_SKIP() << "dreadnaut not installed";
  GeneratorState& s = GlobalState();
  SetRun(s, 21);
  std::mt19937_64 rng(99);
  std::vector<Code> codes = {
      testsupport::Power(testsupport::ExtendedHamming8(), 2), Golay24(),
      testsupport::DirectSum(testsupport::RepetitionI2(), testsupport::ExtendedHamming8()),
      RandomCodeWithDistance(10, 4, rng)};
  for (const Code& c : codes) {
    const Summary a = Analyse(s, c, true);
    ASSERT_TRUE(a.ok);
    std::vector<std::uint64_t> selected(s.analysis.selected_words, s.analysis.selected_words + a.count);
    std::sort(selected.begin(), selected.end());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    const auto mine = testsupport::NautyIncidence(c.n, selected);
    const auto oracle = testsupport::NautyCode(c);
    ASSERT_TRUE(mine.ok && oracle.ok);
    EXPECT_EQ(mine.group_order, oracle.group_order) << "n=" << c.n;
  }
}

// A direct sum of extended Hamming codes is spanned by its weight-4 words:
// one level, all of them selected.
TEST(Levels, HammingSumFinishesAfterLevelOne) {
  GeneratorState& s = GlobalState();
  SetRun(s, 21);
  for (int m = 1; m <= 3; ++m) {
    Code c = testsupport::Power(testsupport::ExtendedHamming8(), m);
    const Summary a = Analyse(s, c, true);
    ASSERT_TRUE(a.ok);
    if constexpr (kDistance4) {
      EXPECT_EQ(a.levels, 1);
      EXPECT_EQ(s.analysis.stored_count, 14 * m);
    } else {
      EXPECT_EQ(a.levels, 2);  // the distance-6 analysis starts at level 2
    }
    EXPECT_EQ(s.analysis.basis_rank, c.k);
  }
}

// No word of weight <= 4 (or 6): the vector is sought at the first level that
// records words, every empty level counts as a distance-8 level.
TEST(Levels, EmptyLevelsMoveTheVectorSearch) {
  GeneratorState& s = GlobalState();
  SetRun(s, 21);
  Code golay = Golay24();
  const std::uint64_t before = s.run.distance8_levels;
  const Summary a = Analyse(s, golay, true);
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(a.levels, 3);
  // Levels 1 (distance 4 only), 2 and 3 have no word of weight 1..7.
  EXPECT_EQ(s.run.distance8_levels - before, kDistance4 ? 3u : 2u);
  EXPECT_EQ(a.count, 759);
  // Every coordinate lies in the same number of octads: no vector.
  EXPECT_FALSE(a.vector_found);
  EXPECT_EQ(s.analysis.special_vector, (Word{1} << 24) - 1);
  for (int j = 0; j < 24; ++j) { EXPECT_EQ(s.analysis.column_invariants[j], 1); }

  // A code with minimum distance 6: the vector comes from the words of
  // weight <= 6, even when a further level is needed to span the code.
  std::mt19937_64 rng(3);
  int checked = 0;
  for (int trial = 0; trial < 30; ++trial) {
    Code c = RandomCodeWithDistance(16, 6, rng);
    const Expected e = ExpectedVector(c, 6);
    if (!e.known) continue;
    const Summary a2 = Analyse(s, c, true);
    ASSERT_TRUE(a2.ok);
    EXPECT_EQ(a2.vector_found, e.found);
    if (e.found) { EXPECT_EQ(s.analysis.special_vector, e.v); }
    EXPECT_GE(a2.levels, 2);
    ++checked;
  }
  EXPECT_GE(checked, 10);
}

// A code known to have no word lighter than its minimum distance is
// analysed without its empty levels, and nothing differs: the same words,
// vector and verdict, the same count of distance-8 levels.  For every
// class of a candidate (each starts at another level), on codes of the
// target dimension.
TEST(Levels, KnownMinimumWeightSkipsOnlyEmptyLevels) {
  GeneratorState& s = GlobalState();
  std::mt19937_64 rng(40);
  std::vector<std::pair<Code, int>> codes = {{Golay24(), 8}};
  for (int trial = 0; trial < 4; ++trial) codes.push_back({RandomCodeWithDistance(16, 6, rng), 6});
  struct Outcome {
    bool ok;
    Word special_vector;
    std::vector<Word> words;
    std::uint64_t distance8_levels;
    bool operator==(const Outcome&) const = default;
  };
  for (const auto& [code, d] : codes) {
    for (int current_class : {2, 4, 6, 8}) {
      SCOPED_TRACE("n = " + std::to_string(code.n) + ", class " + std::to_string(current_class));
      SetRun(s, code.k, current_class);
      std::vector<Outcome> outcomes;
      for (int known : {0, d}) {
        LoadMatrix(s, code);
        const std::uint64_t before = s.run.distance8_levels;
        const AnalysisResult r = AnalyseRunCode(s.analysis, s.run, current_class,
                                                s.search.word_incidence, code.k, code.n, true,
                                                known);
        outcomes.push_back(Outcome{r.ok, r.special_vector,
                                   {s.analysis.selected_words,
                                    s.analysis.selected_words + r.selected_count},
                                   s.run.distance8_levels - before});
      }
      EXPECT_TRUE(outcomes[0] == outcomes[1]);
    }
  }
}

// The vector of the first level with words, from the XOR of its words or the
// smallest class of columns by the weight of the XOR of the words through
// them, and the complement rules.
TEST(Levels, VectorAndComplementRules) {
  GeneratorState& s = GlobalState();
  SetRun(s, 21);
  std::mt19937_64 rng(8);
  int complemented = 0, kept = 0, by_columns = 0;
  for (int trial = 0; trial < 150; ++trial) {
    Code c = testsupport::RandomSelfDual(6 + trial % 11, rng);
    const int first_w = kDistance4 ? 4 : 6;
    if (testsupport::WordsUpTo(c, first_w).empty()) continue;
    const Expected e = ExpectedVector(c, first_w);
    if (!e.known) continue;
    const Summary a = Analyse(s, c, true);
    ASSERT_TRUE(a.ok);
    ASSERT_EQ(a.vector_found, e.found) << "n=" << c.n;
    if (e.found) {
      EXPECT_EQ(s.analysis.special_vector, e.v) << "n=" << c.n;
      complemented += e.complemented;
      kept += !e.complemented;
      by_columns += e.from_columns;
    } else {
      EXPECT_EQ(s.analysis.special_vector, (std::uint64_t{1} << c.n) - 1);
    }
  }
  EXPECT_GT(complemented, 0);
  EXPECT_GT(kept, 0);
  EXPECT_GT(by_columns, 0);
}

// Each analysis starts from scratch: analysing another code in between does
// not change the result.
TEST(Levels, AnalysesDoNotInfluenceEachOther) {
  GeneratorState& s = GlobalState();
  SetRun(s, 21);
  std::mt19937_64 rng(21);
  Code a = testsupport::RandomSelfDual(14, rng);
  Code b = Golay24();
  const Summary first = Analyse(s, a, true);
  const std::vector<std::uint64_t> words(s.analysis.selected_words, s.analysis.selected_words + first.count);
  Analyse(s, b, true);
  const Summary again = Analyse(s, a, true);
  ASSERT_TRUE(first.ok && again.ok);
  EXPECT_EQ(std::vector<std::uint64_t>(s.analysis.selected_words, s.analysis.selected_words + again.count),
            words);
  EXPECT_EQ(first.labels, again.labels);
}

// Candidate codes are given by their two row tables in any row order; the
// analysis of the same code from code_matrix selects the same words.
// (The distance-6 analysis applies its canonicity conditions to every
// candidate code, so there the two analyses differ by design.)
#if SDCODES_DISTANCE == 4
TEST(Levels, CandidateRowsGiveTheSameSelection) {
  GeneratorState& s = GlobalState();
  SetRun(s, 21);
  std::mt19937_64 rng(31);
  for (int trial = 0; trial < 6; ++trial) {
    Code c = testsupport::RandomSelfDual(8 + 2 * trial, rng);
    const Summary a = Analyse(s, c, true);
    std::vector<std::uint64_t> wa(s.analysis.selected_words, s.analysis.selected_words + a.count);
    const Summary b = Analyse(s, c, false, &rng);
    std::vector<std::uint64_t> wb(s.analysis.selected_words, s.analysis.selected_words + b.count);
    ASSERT_TRUE(a.ok && b.ok);
    EXPECT_EQ(Sorted(wa), Sorted(wb));
    EXPECT_EQ(a.labels, b.labels);
    EXPECT_EQ(a.special_weight, b.special_weight);
  }
}

#endif

TEST(Levels, ZeroDimension) {
  GeneratorState& s = GlobalState();
  SetRun(s, 21);
  std::int32_t k = 0, n = 0, count = -1;
  EXPECT_TRUE(AnalyseAndCount(s, k, n, count, true));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(s.analysis.special_vector, 0u);
}

}  // namespace
}  // namespace sdcodes::analysistest
