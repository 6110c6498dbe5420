// Analyses at the target dimension and of candidate codes: the start levels,
// the weight-2 rejection, the weight-4 word test (distance 4) and the
// conditions on the first and last coordinates (distance 6).
#include "tests/analysis/analysis_fixture.h"

#include "canon/popcount.h"

using namespace sdcodes;

namespace sdcodes::analysistest {
namespace {

using testsupport::Weight64;

bool RunAnalysis(GeneratorState& s, const Code& c, bool from_matrix, std::int32_t& count) {
  if (from_matrix) {
    LoadMatrix(s, c);
  } else {
    SetCoordinateBits(s, c.k, c.n);
    if (!LoadCandidate(s, c)) {
      ADD_FAILURE() << "left half is not an information set";
      return false;
    }
  }
  std::int32_t k = c.k, n = c.n;
  const bool ok = AnalyseAndCount(s, k, n, count, from_matrix);
  EXPECT_TRUE(ClassTablesClear(s));
  return ok;
}

[[maybe_unused]] Word NewWord(int n) {  // columns 0, 1, n-2, n-1
  return (Word{3} << (n - 2)) | Word{3};
}

// ----- both variants ------------------------------------------------------

// Everything the candidate analysis decides and hands over.
struct CandidateSummary {
  bool ok = false;
  int count = 0, special_weight = 0, level = 0;
  bool vector_found = false;
  std::vector<int> class_sizes, labels;
  std::int64_t best = 0;
  int vector_weight = 0, eligible = 0, weight4 = 0;

  bool operator==(const CandidateSummary&) const = default;
};

CandidateSummary Summarise(GeneratorState& s, bool ok, int count) {
  CandidateSummary r;
  r.ok = ok;
  r.level = s.analysis.analysis_level;
  if constexpr (kDistance4) {
    r.weight4 = s.analysis.weight4_count;
    if (s.analysis.analysis_level >= 3) {
      r.best = s.analysis.weight4_best_count;
      r.vector_weight = Weight(s.analysis.weight4_vector);
    }
  }
  if (!ok) return r;
  r.count = count;
  r.special_weight = Weight(s.analysis.special_vector);
  r.vector_found = s.analysis.vector_found;
  for (int c = 0; c < s.analysis.class_count; ++c)
    if (s.analysis.class_used[c]) r.class_sizes.push_back(s.analysis.class_size[c]);
  r.labels.assign(s.analysis.selected_word_classes, s.analysis.selected_word_classes + count);
  std::sort(r.labels.begin(), r.labels.end());
  if constexpr (kDistance4)
    for (int t = 1; t <= s.analysis.weight4_count; ++t) r.eligible += s.analysis.weight4_marks[t];
  return r;
}

// A candidate code with some of its coordinates permuted: the coordinates the
// canonicity conditions look at stay where they are (the distance-4 test may
// exchange n-2 and n-1, which only exchanges two of its pair vectors; the
// distance-6 test treats 0 and n-1 alike).
bool PermuteMiddle(const Code& c, std::mt19937_64& rng, Code& out) {
  const int n = c.n;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::vector<int> perm(n);
    for (int j = 0; j < n; ++j) perm[j] = j;
    const int lo = kDistance4 ? 2 : 1, hi = kDistance4 ? n - 2 : n - 1;
    std::shuffle(perm.begin() + lo, perm.begin() + hi, rng);
    if (rng() & 1) {
      if (kDistance4)
        std::swap(perm[n - 2], perm[n - 1]);
      else
        std::swap(perm[0], perm[n - 1]);
    }
    out = testsupport::PermuteColumns(c, perm);
    std::vector<std::uint64_t> rows;
    std::vector<int> left;
    for (int j = 0; j < out.k; ++j) left.push_back(j);
    if (ReduceOn(out, left, rows)) return true;
  }
  return false;
}

TEST(CandidateInvariance, FixedCoordinatesDecideAlike) {
  GeneratorState& s = GlobalState();
  std::mt19937_64 rng(404);
  int compared = 0, accepted = 0;
  for (int trial = 0; trial < 24; ++trial) {
    Code d;
    if constexpr (kDistance4) {
      Code c = (trial % 4 == 0) ? Golay24() : RandomCodeWithDistance(8 + trial % 6, 4, rng);
      d = GlueWeight4(c, RandomEvenVector(c.n, 4 + 2 * (trial % 2), rng));
    } else {
      d = testsupport::RandomSelfDual(8 + trial % 7, rng);
    }
    SetRun(s, d.k, 6);
    std::int32_t count = 0;
    SetCoordinateBits(s, d.k, d.n);
    if (!LoadCandidate(s, d, &rng)) continue;
    std::int32_t k = d.k, n = d.n;
    bool ok = AnalyseAndCount(s, k, n, count, false);
    const CandidateSummary a = Summarise(s, ok, count);
    accepted += a.ok;
    for (int copy = 0; copy < 3; ++copy) {
      Code e;
      if (!PermuteMiddle(d, rng, e)) continue;
      SetCoordinateBits(s, e.k, e.n);
      ASSERT_TRUE(LoadCandidate(s, e, &rng));
      ok = AnalyseAndCount(s, k, n, count, false);
      EXPECT_TRUE(Summarise(s, ok, count) == a) << "trial " << trial;
      EXPECT_TRUE(ClassTablesClear(s));
      ++compared;
    }
  }
  EXPECT_GT(compared, 20);
  EXPECT_GT(accepted, 0);
}

TEST(TargetDimension, Distance4RejectsWeightTwoWords) {
  GeneratorState& s = GlobalState();
  Code c = testsupport::DirectSum(testsupport::RepetitionI2(),
                                  testsupport::Power(testsupport::ExtendedHamming8(), 2));
  std::int32_t count = 0;
  SetRun(s, c.k);
  if constexpr (kDistance4) {
    EXPECT_FALSE(RunAnalysis(s, c, true, count));
    EXPECT_FALSE(RunAnalysis(s, c, false, count));
    EXPECT_EQ(s.analysis.analysis_level, 1);
    // One dimension below the target the code is analysed.
    SetRun(s, c.k + 1);
    EXPECT_TRUE(RunAnalysis(s, c, true, count));
  } else {
    // No weight-2 test in the distance-6 analysis.
    EXPECT_TRUE(RunAnalysis(s, c, true, count));
  }
}

// ----- distance 4 -----------------------------------------------------------
#if SDCODES_DISTANCE == 4

// A candidate at the target dimension: level 1 gives the weight-4 words and
// is followed by level 3 (all words of weight <= 8).  With exactly one
// weight-4 word, the test finds it by its unique score.
TEST(Weight4Test, SingleWeightFourWord) {
  GeneratorState& s = GlobalState();
  std::mt19937_64 rng(14);
  Code golay = Golay24();
  int tried = 0;
  for (int trial = 0; trial < 40 && tried < 4; ++trial) {
    Code d = GlueWeight4(golay, RandomEvenVector(24, 4, rng));
    ASSERT_TRUE(testsupport::IsSelfDual(d));
    const auto low4 = testsupport::WordsUpTo(d, 4);
    if (low4.size() != 1) continue;
    ++tried;
    SetRun(s, d.k);
    std::int32_t count = 0;
    ASSERT_TRUE(RunAnalysis(s, d, false, count));
    EXPECT_EQ(s.analysis.weight4_count, 1);
    EXPECT_EQ(s.analysis.weight4_words[1], NewWord(d.n));
    EXPECT_EQ(s.analysis.weight4_best_count, 1);
    EXPECT_EQ(s.analysis.weight4_vector, NewWord(d.n));
    EXPECT_EQ(s.analysis.weight4_marks[1], 1);
    EXPECT_GE(s.analysis.analysis_level, 3);
    if (s.analysis.analysis_level == 3) {
      // The level after the jump recorded every word of weight <= 8.
      EXPECT_EQ(Sorted(StoredWords(s)), testsupport::WordsUpTo(d, 8));
    }
  }
  EXPECT_GE(tried, 2);
}

// The test of the pair-vector weights is not applied: a code whose only
// weight-4 word is the new one is never rejected for its pair weights.  The
// pair vector of columns (0, j) is the sum of the words of weight <= 8 that
// contain both; the old test rejected when the three weights for j = 1, n-1,
// n-2 differed without the first standing apart from the other two.
bool PairWeightsWouldReject(const Code& d) {
  const int n = d.n;
  auto column = [n](int j) { return Word{1} << (n - 1 - j); };
  Word p01 = 0, p0l = 0, p0m = 0;
  for (const Word w : testsupport::WordsUpTo(d, 8)) {
    if (!(w & column(0))) continue;
    if (w & column(1)) p01 ^= w;
    if (w & column(n - 1)) p0l ^= w;
    if (w & column(n - 2)) p0m ^= w;
  }
  const int a = Weight(p01), c = Weight(p0l), e = Weight(p0m);
  const bool differ = a != c || a != e;
  const bool apart = differ && a != c && a != e && (c == e || (a > c && a > e));
  return differ && !apart;
}

TEST(Weight4Test, PairWeightsDoNotReject) {
  GeneratorState& s = GlobalState();
  std::mt19937_64 rng(15);
  int would_have_rejected = 0, tried = 0;
  for (int trial = 0; trial < 60; ++trial) {
    Code c = (trial % 2) ? Golay24() : RandomCodeWithDistance(16, 6, rng);
    Code d = GlueWeight4(c, RandomEvenVector(c.n, 4 + 2 * (trial % 3), rng));
    if (testsupport::WordsUpTo(d, 4).size() != 1) continue;
    SetRun(s, d.k);
    std::int32_t count = 0;
    ++tried;
    EXPECT_TRUE(RunAnalysis(s, d, false, count));
    if (s.analysis.weight4_best_count == 1 && PairWeightsWouldReject(d)) ++would_have_rejected;
  }
  EXPECT_GE(tried, 10);
  EXPECT_GE(would_have_rejected, 1);
}

// Several weight-4 words: the eligible ones are exactly those inside the
// chosen vector, which must hold the four new coordinates.
TEST(Weight4Test, MarksFollowTheVector) {
  GeneratorState& s = GlobalState();
  std::mt19937_64 rng(16);
  int accepted = 0, rejected = 0;
  for (int trial = 0; trial < 40; ++trial) {
    Code c = RandomCodeWithDistance(10 + trial % 5, 4, rng);
    Code d = GlueWeight4(c, RandomEvenVector(c.n, 2 + 2 * (trial % 3), rng));
    if (MinimumDistance(d) < 4) continue;
    SetRun(s, d.k);
    std::int32_t count = 0;
    const bool ok = RunAnalysis(s, d, false, count);
    const auto low4 = testsupport::WordsUpTo(d, 4);
    ASSERT_EQ(s.analysis.weight4_count, static_cast<int>(low4.size()));
    EXPECT_EQ(Sorted(std::vector<std::uint64_t>(s.analysis.weight4_words + 1,
                                                s.analysis.weight4_words + 1 + s.analysis.weight4_count)),
              low4);
    const Word v = s.analysis.weight4_vector;
    const bool has_new = (v & NewWord(d.n)) == NewWord(d.n);
    EXPECT_EQ(ok, has_new) << std::hex << v << " n=" << std::dec << d.n << " best=" << s.analysis.weight4_best_count << " lvl=" << s.analysis.analysis_level;
    if (!ok) {
      ++rejected;
      continue;
    }
    ++accepted;
    int eligible = 0;
    for (int t = 1; t <= s.analysis.weight4_count; ++t) {
      const bool inside = Weight(v & s.analysis.weight4_words[t]) == 4;
      EXPECT_EQ(s.analysis.weight4_marks[t], inside ? 1 : 0);
      eligible += inside;
    }
    EXPECT_GE(eligible, 1);  // the new word is inside
    if (v != (Word{1} << d.n) - 1) { EXPECT_EQ(eligible, s.analysis.weight4_best_count); }
  }
  EXPECT_GT(accepted, 0);
  EXPECT_GT(rejected, 0);
}

TEST(Weight4Test, EdgeCasesOfTheSearchAndTheMarks) {
  GeneratorState& s = GlobalState();
  SetCoordinateBits(s, 6, 12);
  const Word ones = (Word{1} << 12) - 1;
  // One stored word which is the only weight-4 word: the best count starts
  // at the number of stored words (1), so the vector stays all-ones.
  s.analysis.stored_count = 1;
  s.analysis.stored_words[0] = NewWord(12);
  s.analysis.weight4_count = 1;
  s.analysis.weight4_words[1] = NewWord(12);
  for (int w = 0; w < 43; ++w) s.analysis.weight_xor[w] = 0;
  s.analysis.weight_xor[4] = NewWord(12);
  FindWeight4Vector(s.analysis);
  EXPECT_EQ(s.analysis.weight4_vector, ones);
  EXPECT_EQ(s.analysis.weight4_best_count, 1);

  // A vector containing no weight-4 word leaves every mark at 1.
  s.analysis.weight4_count = 3;
  s.analysis.weight4_words[1] = 0xF;
  s.analysis.weight4_words[2] = 0xF0;
  s.analysis.weight4_words[3] = 0xF00;
  for (int t = 1; t <= 3; ++t) s.analysis.weight4_marks[t] = 1;
  s.analysis.weight4_vector = 0x777;
  EXPECT_FALSE(MarkWeight4Words(s.analysis));
  for (int t = 1; t <= 3; ++t) { EXPECT_EQ(s.analysis.weight4_marks[t], 1); }
  // Otherwise only the contained words stay eligible.
  s.analysis.weight4_vector = 0xFF;
  EXPECT_TRUE(MarkWeight4Words(s.analysis));
  EXPECT_EQ(s.analysis.weight4_marks[1], 1);
  EXPECT_EQ(s.analysis.weight4_marks[2], 1);
  EXPECT_EQ(s.analysis.weight4_marks[3], 0);
}

// The weight-4 list reports at 3000 words and never holds more than its
// 5000 entries; the analysis refuses a code with more.
TEST(Weight4Test, ListCapacity) {
  GeneratorState& s = GlobalState();
  SetRun(s, 21);
  s.analysis.settings.penultimate_dimension = -1;
  SetCoordinateBits(s, 20, 40);
  ClearLevel(s, 1);
  CapturedLog log(s);
  for (int i = 1; i <= kWeight4Capacity + 20; ++i) {
    RecordCodeword(s.analysis, Word(i) << 4, 4);
    if (i == 2999) { EXPECT_EQ(log.Text(), ""); }
    if (i == 3000) { EXPECT_EQ(log.Text(), "ERROR b_gsh"); }
  }
  EXPECT_EQ(s.analysis.weight4_count, kWeight4Capacity);
  EXPECT_TRUE(s.analysis.weight4_overflow);
  EXPECT_EQ(s.analysis.weight4_words[kWeight4Capacity], Word(kWeight4Capacity) << 4);
  EXPECT_EQ(CountOccurrences(log.Text(), "ERROR b_gsh"), 1);
  // Other levels do not collect weight-4 words.
  ClearLevel(s, 2);
  RecordCodeword(s.analysis, 0xF, 4);
  EXPECT_EQ(s.analysis.weight4_count, 0);
}

#endif  // SDCODES_DISTANCE == 4

// ----- distance 6 -----------------------------------------------------------
#if SDCODES_DISTANCE == 6

// The start level at the target dimension depends on the candidate class:
// class 2 starts with the words of weight 2 (each recorded by both walks),
// class 4 with weight <= 4, others with weight <= 6.
TEST(Distance6Levels, StartLevelByClass) {
  GeneratorState& s = GlobalState();
  Code c = testsupport::Power(testsupport::RepetitionI2(), 6);
  struct Case {
    int current_class, level, min_vector_weight, stored;
  } cases[] = {{2, 0, 2, 12}, {4, 1, 1, 6 + 15}, {8, 2, 1, 6 + 15 + 20}};
  for (const Case& p : cases) {
    SetRun(s, c.k, p.current_class);
    std::int32_t count = 0;
    ASSERT_TRUE(RunAnalysis(s, c, true, count));
    EXPECT_EQ(s.analysis.analysis_level, p.level);
    EXPECT_EQ(s.analysis.min_vector_weight, p.min_vector_weight);
    EXPECT_EQ(s.analysis.stored_count, p.stored);
  }
  // Below the target dimension: level 2, or 3 for dimension 21.
  SetRun(s, 21, 2);
  std::int32_t count = 0;
  ASSERT_TRUE(RunAnalysis(s, c, true, count));
  EXPECT_EQ(s.analysis.analysis_level, 2);
  EXPECT_EQ(s.analysis.min_vector_weight, 2);
  std::mt19937_64 rng(6);
  Code big = testsupport::RandomSelfDual(21, rng);
  SetRun(s, 21, 8);
  s.run.target_dimension = 22;
  ASSERT_TRUE(RunAnalysis(s, big, true, count));
  EXPECT_GE(s.analysis.analysis_level, 3);
}

// Candidate codes: the invariant vector and its refinements must contain the
// first and the last coordinate.
TEST(Distance6Levels, CandidateNeedsBothNewCoordinates) {
  GeneratorState& s = GlobalState();
  std::mt19937_64 rng(60);
  int accepted = 0, rejected_outside = 0;
  for (int trial = 0; trial < 80; ++trial) {
    Code c = RandomCodeWithDistance(8 + trial % 6, 4, rng);
    SetRun(s, c.k, 6);
    std::int32_t count = 0;
    // The vector as the input-code analysis finds it (no conditions there).
    ASSERT_TRUE(RunAnalysis(s, c, true, count));
    if (!s.analysis.vector_found) continue;
    const Word v = s.analysis.special_vector;
    const int n = c.n;
    // Put two columns of the vector first and last in one copy, and a column
    // outside it first in another.
    std::vector<int> in, out;
    for (int j = 0; j < n; ++j) ((v >> (n - 1 - j) & 1) ? in : out).push_back(j);
    for (int variant = 0; variant < 2; ++variant) {
      if (variant == 1 && out.empty()) continue;
      Code d;
      std::vector<int> perm_of(n);
      bool loaded = false;
      for (int attempt = 0; attempt < 50 && !loaded; ++attempt) {
        std::vector<int> order(n);
        for (int j = 0; j < n; ++j) order[j] = j;
        std::shuffle(order.begin(), order.end(), rng);
        const int first = variant == 0 ? in[0] : out[0];
        const int last = in[in.size() - 1];
        std::iter_swap(std::find(order.begin(), order.end(), first), order.begin());
        std::iter_swap(std::find(order.begin(), order.end(), last), order.end() - 1);
        std::vector<int> perm(n);  // new column perm[j] = old column j
        for (int j = 0; j < n; ++j) perm[order[j]] = j;
        d = testsupport::PermuteColumns(c, perm);
        perm_of = perm;
        SetCoordinateBits(s, d.k, d.n);
        loaded = LoadCandidate(s, d, &rng);
      }
      if (!loaded) continue;
      std::int32_t k = d.k, nn = d.n;
      const bool ok = AnalyseAndCount(s, k, nn, count, false);
      EXPECT_TRUE(ClassTablesClear(s));
      if (variant == 1) {
        EXPECT_FALSE(ok);
        ++rejected_outside;
        continue;
      }
      if (!ok) continue;
      ++accepted;
      const Word both = (Word{1} << (n - 1)) | 1;
      EXPECT_EQ(s.analysis.special_vector & both, both);
      if (s.analysis.first_refinement) { EXPECT_EQ(s.analysis.first_refinement & both, both); }
      if (s.analysis.second_refinement) { EXPECT_EQ(s.analysis.second_refinement & both, both); }
      // Refinements cut the vector down: second within first within the
      // permuted vector of the input-code analysis.
      Word moved = 0;
      for (int j : in) moved |= Word{1} << (n - 1 - perm_of[j]);
      EXPECT_EQ(s.analysis.first_refinement & ~moved, 0u);
      if (s.analysis.second_refinement) { EXPECT_EQ(s.analysis.second_refinement & ~s.analysis.first_refinement, 0u); }
    }
  }
  EXPECT_GT(accepted, 0);
  EXPECT_GT(rejected_outside, 0);
}

#endif  // SDCODES_DISTANCE == 6

}  // namespace
}  // namespace sdcodes::analysistest
