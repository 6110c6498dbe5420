// The low-weight codeword enumeration against a walk over all codewords.
#include "tests/analysis/analysis_fixture.h"

#include "run/console.h"

using namespace sdcodes;

namespace sdcodes::analysistest {
namespace {

using testsupport::AllCodewords;
using testsupport::Weight64;

// The sums of 1 .. max_rows of rows[0 .. k-1], ordered by their sorted lists
// of row indices (a list before every list it begins): the order in which a
// depth-first walk over the rows meets them.
std::vector<std::uint64_t> SumsInWalkOrder(const Word* rows, int k, int max_rows) {
  std::vector<std::vector<int>> subsets;
  for (std::uint64_t mask = 1; mask < (std::uint64_t{1} << k); ++mask) {
    if (Weight64(mask) > max_rows) continue;
    std::vector<int> list;
    for (int r = 0; r < k; ++r)
      if (mask >> r & 1) list.push_back(r);
    subsets.push_back(list);
  }
  std::sort(subsets.begin(), subsets.end());
  std::vector<std::uint64_t> sums;
  for (const auto& list : subsets) {
    std::uint64_t x = 0;
    for (int r : list) x ^= rows[r];
    sums.push_back(x);
  }
  return sums;
}

struct EnumCase {
  int k;
  int level;
  bool shuffled_rows;  // candidate-style row tables in arbitrary row order
};

// Every nonzero codeword of weight <= W is recorded exactly once; the
// standard walk takes exactly those with at most L1 ones on the left; the
// weights, half weights, counts and XORs agree with the brute force.
class EnumerationExact : public ::testing::TestWithParam<EnumCase> {};

TEST_P(EnumerationExact, MatchesBruteForce) {
  const EnumCase p = GetParam();
  GeneratorState& s = GlobalState();
  std::mt19937_64 rng(1000 + 37 * p.k + p.level + (p.shuffled_rows ? 7 : 0));
  SetRun(s, 21);
  s.analysis.settings.penultimate_dimension = -1;  // keep the minimum-weight list out of it
  for (int trial = 0; trial < 2; ++trial) {
    Code c = testsupport::RandomSelfDual(p.k, rng);
    ASSERT_TRUE(testsupport::IsSelfDual(c));
    if (p.shuffled_rows) {
      SetCoordinateBits(s, c.k, c.n);
      ASSERT_TRUE(LoadCandidate(s, c, &rng));
    } else {
      PrepareRows(s, c);
    }
    ClearLevel(s, p.level);
    const int w_max = s.analysis.max_weight;
    ASSERT_EQ(w_max, s.analysis.rows_limit_standard + s.analysis.rows_limit_dual + 1);

    std::vector<std::uint64_t> expect_standard, expect_all;
    std::vector<int> counts(43, 0);
    std::uint64_t all_xor = 0, top_xor = 0;
    const int k = c.k;
    for (std::uint64_t w : AllCodewords(c)) {
      if (w == 0 || Weight64(w) > w_max) continue;
      expect_all.push_back(w);
      counts[Weight64(w)]++;
      all_xor ^= w;
      if (Weight64(w) == w_max) top_xor ^= w;
      if (Weight64(w >> k) <= s.analysis.rows_limit_standard) expect_standard.push_back(w);
    }

    EnumerateStandard(s.analysis, 0, 0, 1);
    ASSERT_TRUE(s.analysis.enumeration_ok);
    EXPECT_EQ(Sorted(StoredWords(s)), Sorted(expect_standard)) << "k=" << k;
    const int after_standard = s.analysis.stored_count;
    EnumerateDual(s.analysis, 0, 0, 1);
    ASSERT_TRUE(s.analysis.enumeration_ok);

    // The order of the words decides the classes' word order and so the
    // basis and the canonical form: each walk records its words in the
    // order of the plain depth-first walk over its row sums.
    const int l1 = s.analysis.rows_limit_standard;
    std::vector<std::uint64_t> standard_order, dual_order;
    for (std::uint64_t w : SumsInWalkOrder(s.analysis.standard_rows, k, l1))
      if (Weight64(w) <= w_max) standard_order.push_back(w);
    for (std::uint64_t w : SumsInWalkOrder(s.analysis.dual_rows, k, s.analysis.rows_limit_dual))
      if (Weight64(w) <= w_max && Weight64(w >> k) > l1) dual_order.push_back(w);
    const auto stored = StoredWords(s);
    EXPECT_EQ(std::vector<std::uint64_t>(stored.begin(), stored.begin() + after_standard),
              standard_order) << "k=" << k << " level=" << p.level;
    EXPECT_EQ(std::vector<std::uint64_t>(stored.begin() + after_standard, stored.end()),
              dual_order) << "k=" << k << " level=" << p.level;

    const auto got = Sorted(StoredWords(s));
    EXPECT_EQ(std::adjacent_find(got.begin(), got.end()), got.end())
        << "a word was recorded twice";
    EXPECT_EQ(got, Sorted(expect_all)) << "k=" << k << " level=" << p.level;
    EXPECT_GE(s.analysis.stored_count, after_standard);
    for (int i = 0; i < s.analysis.stored_count; ++i)
      ASSERT_EQ(s.analysis.half_weights[i], Weight64(s.analysis.stored_words[i]) / 2);
    for (int w = 0; w <= 42; ++w) EXPECT_EQ(s.analysis.weight_counts[w], counts[w]) << w;
    EXPECT_EQ(s.analysis.stored_xor, all_xor);
    EXPECT_EQ(s.analysis.top_weight_xor, top_xor);
    if constexpr (kDistance4) {
      for (int w = 0; w <= 42; ++w) {
        std::uint64_t x = 0;
        for (std::uint64_t v : expect_all)
          if (Weight64(v) == w) x ^= v;
        EXPECT_EQ(s.analysis.weight_xor[w], x) << w;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Dimensions, EnumerationExact,
    ::testing::Values(EnumCase{1, 1, false}, EnumCase{2, 1, false},
                      EnumCase{5, 1, false}, EnumCase{8, 2, false},
                      EnumCase{12, 3, false}, EnumCase{16, 3, false},
                      EnumCase{16, 1, true}, EnumCase{17, 3, false},
                      EnumCase{17, 2, true}, EnumCase{18, 4, false},
                      EnumCase{19, 3, true}, EnumCase{20, 3, false},
                      EnumCase{21, 2, false}, EnumCase{21, 4, false},
                      EnumCase{21, 3, true}, EnumCase{10, 0, false},
                      EnumCase{6, 6, false}));

// Rows that are not a standard form, for which the all-ones word of length
// 32 is the sum of the first 14 rows: at W = 32 the walk over whole words
// (k = 16) takes every sum of at most 15 rows, the all-ones word (32
// counted ones) among the deepest two depths included, in walk order.
TEST(Enumeration, WholeWordsOfWeightThirtyTwo) {
  GeneratorState& s = GlobalState();
  SetRun(s, 21);
  s.analysis.settings.penultimate_dimension = -1;
  std::mt19937_64 rng(32);
  const int k = 16;
  SetCoordinateBits(s, k, 2 * k);
  Word rows[kRows] = {};
  for (int r = 0; r < k; ++r) rows[r] = (Word{1} << (2 * k - 1 - r)) | (rng() & 0xffff);
  Word ones = (Word{1} << 32) - 1;
  for (int r = 0; r < 13; ++r) ones ^= rows[r];
  rows[13] = ones;
  ASSERT_EQ(Rank(std::vector<std::uint64_t>(rows, rows + k)), k);
  for (int r = 0; r < 22; ++r) s.analysis.standard_rows[r] = r < k ? rows[r] : 0;
  ClearLevel(s, 15);
  ASSERT_EQ(s.analysis.max_weight, 32);
  s.analysis.code_dimension = k;
  EnumerateStandard(s.analysis, 0, 0, 1);
  ASSERT_TRUE(s.analysis.enumeration_ok);
  const auto expect = SumsInWalkOrder(rows, k, 15);
  EXPECT_EQ(StoredWords(s), expect);
  EXPECT_EQ(s.analysis.weight_counts[32], 1);
}

TEST(Enumeration, ExtendedHammingLevelOne) {
  GeneratorState& s = GlobalState();
  SetRun(s, 21);
  PrepareRows(s, testsupport::ExtendedHamming8());
  ClearLevel(s, 1);
  EnumerateStandard(s.analysis, 0, 0, 1);
  EnumerateDual(s.analysis, 0, 0, 1);
  EXPECT_EQ(s.analysis.stored_count, 14);
  EXPECT_EQ(s.analysis.weight_counts[4], 14);
  auto words = Sorted(StoredWords(s));
  EXPECT_EQ(std::adjacent_find(words.begin(), words.end()), words.end());
}

TEST(Enumeration, NothingBelowTheMinimumDistance) {
  GeneratorState& s = GlobalState();
  SetRun(s, 21);
  Code golay = Golay24();
  ASSERT_EQ(MinimumDistance(golay), 8);
  PrepareRows(s, golay);
  for (int level = 0; level <= 2; ++level) {
    ClearLevel(s, level);
    EnumerateStandard(s.analysis, 0, 0, 1);
    EnumerateDual(s.analysis, 0, 0, 1);
    EXPECT_EQ(s.analysis.stored_count, 0);
    EXPECT_EQ(s.analysis.stored_xor, 0u);
    EXPECT_EQ(s.analysis.top_weight_xor, 0u);
  }
}

// At level 0 (W = 2) a weight-2 word has one 1 on each side and is a single
// row of both forms: both walks take it.
TEST(Enumeration, LevelZeroRecordsWeightTwoWordsTwice) {
  GeneratorState& s = GlobalState();
  SetRun(s, 21);
  Code c = testsupport::DirectSum(testsupport::Power(testsupport::RepetitionI2(), 3),
                                  testsupport::ExtendedHamming8());
  PrepareRows(s, c);
  ClearLevel(s, 0);
  EnumerateStandard(s.analysis, 0, 0, 1);
  EnumerateDual(s.analysis, 0, 0, 1);
  EXPECT_EQ(s.analysis.stored_count, 6);
  EXPECT_EQ(s.analysis.weight_counts[2], 6);
}

TEST(Enumeration, StoreLimitStopsBothWalks) {
  GeneratorState& s = GlobalState();
  SetRun(s, 21);
  std::mt19937_64 rng(5);
  // All 2^19 - 1 nonzero words of a [38, 19] code are recorded at a level
  // with W >= 38, more than the store holds.
  PrepareRows(s, testsupport::RandomSelfDual(19, rng));
  ClearLevel(s, 18);
  EnumerateStandard(s.analysis, 0, 0, 1);
  if (s.analysis.enumeration_ok) EnumerateDual(s.analysis, 0, 0, 1);
  EXPECT_FALSE(s.analysis.enumeration_ok);
  EXPECT_EQ(s.analysis.stored_count, kMaxStoredWords);
}

// WeightDistribution counts every codeword of weight <= 8, appending its
// words after those of the preceding analysis.
TEST(WeightDistribution, AgreesWithBruteForce) {
  GeneratorState& s = GlobalState();
  std::mt19937_64 rng(77);
  const int dims[] = {3, 6, 9, 12, 16, 17, 19, 21};
  for (int k : dims) {
    Code c = testsupport::RandomSelfDual(k, rng);
    SetRun(s, 21);
    s.run.target_dimension = 22;  // not a target-dimension analysis
    LoadMatrix(s, c);
    std::int32_t kk = c.k, nn = c.n, count = 0;
    ASSERT_TRUE(AnalyseAndCount(s, kk, nn, count, true)) << k;
    const int before = s.analysis.stored_count;
    WeightDistribution(s.analysis, kk, nn);
    auto enumerator = testsupport::WeightEnumerator(c);
    int total = 0;
    for (int w = 0; w <= 8 && w <= c.n; ++w) {
      const long long expect = (w == 0) ? 0 : enumerator[w];
      EXPECT_EQ(s.analysis.weight_counts[w], expect) << "k=" << k << " w=" << w;
      total += static_cast<int>(expect);
    }
    for (int w = 9; w <= 42; ++w) EXPECT_EQ(s.analysis.weight_counts[w], 0);
    EXPECT_EQ(s.analysis.stored_count, before + total);
  }
}

// The list of minimum-weight words at the penultimate dimension.
TEST(MinimumWeightList, LighterWordRestartsTheList) {
  GeneratorState& s = GlobalState();
  SetRun(s, 12);
  SetCoordinateBits(s, 11, 22);
  ClearLevel(s, 2);
  RecordCodeword(s.analysis, 0xF0, 4);
  RecordCodeword(s.analysis, 0xF00, 4);
  RecordCodeword(s.analysis, 0xF000, 4);
  EXPECT_EQ(s.analysis.min_weight, 4);
  EXPECT_EQ(s.analysis.min_weight_last, 2);
  RecordCodeword(s.analysis, 0x3, 2);
  EXPECT_EQ(s.analysis.min_weight, 2);
  EXPECT_EQ(s.analysis.min_weight_last, 0);
  EXPECT_EQ(s.analysis.min_weight_words[0], 0x3u);
  RecordCodeword(s.analysis, 0xF0000, 4);
  EXPECT_EQ(s.analysis.min_weight_last, 0);
  RecordCodeword(s.analysis, 0xC, 2);
  EXPECT_EQ(s.analysis.min_weight_last, 1);
  EXPECT_EQ(s.analysis.min_weight_words[1], 0xCu);
  // Other dimensions leave the list alone.
  s.analysis.code_dimension = 10;
  RecordCodeword(s.analysis, 0x30, 2);
  EXPECT_EQ(s.analysis.min_weight_last, 1);
}

// Across the levels of one analysis the minimum-weight words are appended
// again at every level.
TEST(MinimumWeightList, AccumulatesOverLevels) {
  GeneratorState& s = GlobalState();
  std::mt19937_64 rng(11);
  for (int trial = 0; trial < 4; ++trial) {
    Code c = testsupport::RandomSelfDual(9, rng);
    SetRun(s, 10);  // k = 9 is the penultimate dimension
    LoadMatrix(s, c);
    std::int32_t k = c.k, n = c.n, count = 0;
    ASSERT_TRUE(AnalyseAndCount(s, k, n, count, true));
    const int d = MinimumDistance(c);
    std::vector<std::uint64_t> min_words;
    for (std::uint64_t w : testsupport::AllCodewords(c))
      if (w && Weight64(w) == d) min_words.push_back(w);
    const int first = kDistance4 ? 1 : 2;
    int levels_with_them = 0;
    for (int l = first; l <= s.analysis.analysis_level; ++l)
      if (2 * l + 2 >= d) ++levels_with_them;
    if (d > 8) continue;
    EXPECT_EQ(s.analysis.min_weight, d);
    ASSERT_EQ(s.analysis.min_weight_last + 1,
              levels_with_them * static_cast<int>(min_words.size()));
    std::vector<std::uint64_t> listed(s.analysis.min_weight_words,
                                      s.analysis.min_weight_words + s.analysis.min_weight_last + 1);
    std::sort(listed.begin(), listed.end());
    listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
    EXPECT_EQ(listed, Sorted(min_words));
  }
}

// Past the reported limit the list goes on; it never grows past its table.
TEST(MinimumWeightList, ReportsAtTheLimitAndNeverOverruns) {
  GeneratorState& s = GlobalState();
  SetRun(s, 21);
  SetCoordinateBits(s, 20, 40);
  ClearLevel(s, 3);
  CapturedLog log(s);
  for (int i = 0; i < kMinWeightCapacity + 10; ++i) {
    if (s.analysis.stored_count > 1000) s.analysis.stored_count = 0;  // keep the store in range
    RecordCodeword(s.analysis, 0xF, 4);
    if (i == kMinWeightReportIndex) {
      EXPECT_EQ(s.analysis.min_weight_last, kMinWeightReportIndex);
      const std::string expect = kDistance6 ? "Wrong \n" : "Wrong";
      EXPECT_EQ(log.Text(), expect);
    }
  }
  EXPECT_EQ(s.analysis.min_weight_last, kMinWeightCapacity - 1);
  EXPECT_EQ(CountOccurrences(log.Text(), "Wrong"), 1);
}

}  // namespace
}  // namespace sdcodes::analysistest
