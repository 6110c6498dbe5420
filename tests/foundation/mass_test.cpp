// n!, the right-hand sides N(n), M(n, w) and the accumulation of one code's
// terms, against exact values; and the whole mass formula for length 8.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "large/large.h"
#include "large/mass.h"
#include "tests/foundation/util.h"

using namespace sdcodes;

using foundation::Digits;

namespace {

TEST(Mass, Factorials) {
  GeneratorState& s = GlobalState();
  const std::vector<std::pair<unsigned, const char*>> cases = {
      {0, "1"}, {1, "1"}, {8, "40320"}, {10, "3628800"},
      {24, "620448401733239439360000"},
      {42, "1405006117752879898543142606244511569936384000000000"}};
  for (const auto& [n, value] : cases) {
    FactorialLarge(s, n);
    EXPECT_EQ(Digits(s.mass.n_factorial), value) << n;
    EXPECT_EQ(s.mass.n_factorial.initialized, 1);
  }
  EXPECT_EQ(s.mass.n_factorial.length, 52);
  FreeLarge(s.mass.n_factorial);
}

TEST(Mass, RightHandSides) {
  struct Case {
    unsigned n;
    const char* without_binomial;
    const char* by_weight[4];  // w = 2, 4, 6, 8
  };
  const std::vector<Case> cases = {
      {8, "135", {"420", "1050", "420", "15"}},
      {10, "2295", {"6075", "28350", "28350", "6075"}},
      {24,
       "175839325399521444375",
       {"23685531386172727500", "911892958367650008750", "11550644139323566777500",
        "63116019761303775605625"}},
      {42,
       "3923259282464947196562044148209481243172570567587877078520484375",
       {"3221438427699939571667049736555697245287263842992133305046875",
        "418786995600992144316716465752240641887344299588977329656093750",
        "19627150527166498496976778361588344749786869507403404183215593750",
        "441610886861246216181977513135737756870204563916576594122350859375"}},
      // Empty products: n = 4 leaves the binomial factor alone, and the
      // binomial of a weight above n + 1 is 1.
      {4, "3", {"6", "1", "1", "1"}},
      {6, "15", {"45", "45", "3", "3"}},
  };
  for (const Case& c : cases) {
    Large r{};
    MassWithoutBinomial(c.n, r);
    EXPECT_EQ(Digits(r), c.without_binomial) << c.n;
    for (unsigned i = 0; i < 4; ++i) {
      MassProductRight(r, c.n, 2 * (i + 1));
      EXPECT_EQ(Digits(r), c.by_weight[i]) << "n=" << c.n << " w=" << 2 * (i + 1);
    }
  }
}

// The right-hand sides of the lists without weight-2 words.  Independent
// values: e8 alone at length 8 (40320/1344 = 30, 14 weight-4 words), no such
// code at length 10, d12 alone at length 12 (|Aut| = 2^5 6! = 23040, 15
// weight-4 words); M4(24) as counted over a complete independent list.
// (The lists made by the distance-6 program check every length to 28.)
TEST(Mass, RightHandSidesWithoutWeight2Words) {
  struct Case {
    unsigned n;
    const char* no_weight2;
    const char* weight4_pairs;
  };
  const std::vector<Case> cases = {
      {2, "0", "0"},  {4, "0", "0"},          {6, "0", "0"},
      {8, "30", "420"}, {10, "0", "0"},       {12, "20790", "311850"},
      {24, nullptr, "762813381235669463700"},
  };
  for (const Case& c : cases) {
    Large r{};
    if (c.no_weight2 != nullptr) {
      MassNoWeight2(c.n, r);
      EXPECT_EQ(Digits(r), c.no_weight2) << c.n;
    }
    MassWeight4Pairs(c.n, r);
    EXPECT_EQ(Digits(r), c.weight4_pairs) << c.n;
    EXPECT_EQ(r.negative, 0);
  }
}

// m(n, j) = n! / (j! 2^j (n - 2j)!): C(n, 2) for one pair, (n-1)!! for a
// perfect matching, 0 when the pairs do not fit.
TEST(Mass, DisjointPairChoices) {
  struct Case {
    unsigned count, j;
    const char* value;
  };
  const std::vector<Case> cases = {
      {0, 0, "1"},   {7, 0, "1"},    {8, 1, "28"},  {8, 2, "210"}, {8, 3, "420"},
      {8, 4, "105"}, {5, 3, "0"},    {42, 1, "861"},
      {42, 21, "13113070457687988603440625"},  // 41!!
  };
  for (const Case& c : cases) {
    Large r{};
    DisjointPairChoices(c.count, c.j, r);
    EXPECT_EQ(Digits(r), c.value) << c.count << " " << c.j;
  }
}

struct MassFixture : testing::Test {
  GeneratorState& s = GlobalState();
  void SetUp() override {
    for (Large* a : {&s.mass.lnum2, &s.mass.lnum4, &s.mass.lnum6, &s.mass.lnum8, &s.mass.lnumall}) StrToNum(*a, "0");
    FactorialLarge(s, 8);
  }
  void TearDown() override {
    for (Large* a : {&s.mass.lnum2, &s.mass.lnum4, &s.mass.lnum6, &s.mass.lnum8, &s.mass.lnumall, &s.mass.n_factorial})
      FreeLarge(*a);
  }
  void Add(const char* order, std::vector<int> a2468) {
    std::int32_t counts[43] = {};
    for (int i = 0; i < 4; ++i) counts[2 * (i + 1)] = a2468[static_cast<std::size_t>(i)];
    Large g{};
    StrToNum(g, order);
    AccumulateMass(s, s.mass.n_factorial, g, counts);
  }
  std::vector<std::string> Sums() {
    return {Digits(s.mass.lnum2), Digits(s.mass.lnum4), Digits(s.mass.lnum6), Digits(s.mass.lnum8),
            Digits(s.mass.lnumall)};
  }
};

TEST_F(MassFixture, ExtendedHammingCode) {
  Add("1344", {0, 14, 0, 1});
  EXPECT_EQ(Sums(), (std::vector<std::string>{"0", "420", "0", "30", "30"}));
  Add("0", {5, 5, 5, 5});  // a group order 0 changes nothing
  EXPECT_EQ(Sums(), (std::vector<std::string>{"0", "420", "0", "30", "30"}));
  // Nor does one without value, which the division refuses (the working
  // numbers of the previous code must not be added again).
  std::int32_t counts[43] = {};
  counts[4] = 14;
  testing::internal::CaptureStdout();
  AccumulateMass(s, s.mass.n_factorial, Large{}, counts);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(Sums(), (std::vector<std::string>{"0", "420", "0", "30", "30"}));
}

// The two self-dual codes of length 8, i2^4 (|Aut| = 2^4 4! = 384) and e8
// (|Aut| = 1344), complete the classification: the sums meet N(8) and
// M(8, w); the weight-8 sum counts the all-one word of every code, N(8).
TEST_F(MassFixture, CompleteListOfLength8MeetsTheRightHandSides) {
  Add("384", {4, 6, 4, 1});
  Add("1344", {0, 14, 0, 1});
  EXPECT_EQ(Sums(), (std::vector<std::string>{"420", "1050", "420", "135", "135"}));
}

}  // namespace
