// The candidates that the minimum-distance filter keeps, against the
// definition: a candidate y of a code of dimension a reaches the bound R
// when it solves <u, y> = 1 for every word of weight R - 2 (u its
// coefficients) and the parity equation, and is no sum of 1, 3, ..., R - 3
// coordinate syndromes.  The list is long enough for the sums of 5 to be
// marked in a table, and short enough for them to be found through the
// pairs: both must keep the same candidates.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "analysis/analysis_state.h"
#include "search/search.h"

using namespace sdcodes;

namespace {

struct FilterCase {
  int a;
  int equations;  // random words of weight R - 2 besides the parity
};

bool SumOfOddSyndromes(const std::vector<std::int32_t>& syndromes, std::int32_t y, int most) {
  const int m = static_cast<int>(syndromes.size());
  // Every subset of at most `most` (odd) coordinates, by its bit mask.
  std::vector<int> chosen;
  std::function<bool(int, std::int32_t)> walk = [&](int from, std::int32_t sum) {
    const int size = static_cast<int>(chosen.size());
    if (size % 2 == 1 && sum == y) return true;
    if (size == most) return false;
    for (int t = from; t < m; ++t) {
      chosen.push_back(t);
      const bool found = walk(t + 1, sum ^ syndromes[t]);
      chosen.pop_back();
      if (found) return true;
    }
    return false;
  };
  return walk(0, 0);
}

bool OddParity(std::uint64_t x) { return __builtin_parityll(x) != 0; }

TEST(CandidateFilter, KeepsExactlyTheCandidatesThatReachTheBound) {
  constexpr int kRequired = 8;
  std::mt19937_64 rng(8);
  for (const FilterCase c : {FilterCase{10, 0}, FilterCase{10, 2}, FilterCase{12, 3},
                             FilterCase{14, 1}}) {
    SCOPED_TRACE("a = " + std::to_string(c.a) + ", equations " + std::to_string(c.equations));
    const int a = c.a;
    auto analysis = std::make_unique<AnalysisState>();
    auto search = std::make_unique<SearchState>();
    const Word mask = (Word{1} << a) - 1;
    for (int i = 0; i < a; ++i) analysis->dual_rows[i] = (rng() & mask) << a;
    analysis->min_weight_last = -1;
    PrepareClasses(*search, *analysis, a);
    std::vector<std::int32_t> syndromes(search->syndrome_table + 1,
                                        search->syndrome_table + 1 + 2 * a);

    // Words of weight R - 2, given by their coefficients (the high a bits).
    analysis->max_weight = kRequired;
    analysis->stored_count = c.equations;
    std::vector<Word> coefficients;
    for (int i = 0; i < c.equations; ++i) {
      const Word u = rng() & mask;
      coefficients.push_back(u);
      analysis->stored_words[i] = u << a;
      analysis->half_weights[i] = (kRequired - 2) / 2;
    }

    std::vector<std::int32_t> expected;
    std::vector<std::int32_t> all;
    for (std::int32_t y = 1; y <= static_cast<std::int32_t>(mask); ++y) {
      if (!OddParity(static_cast<std::uint64_t>(y))) continue;
      all.push_back(y);
      bool reaches = true;
      for (Word u : coefficients) reaches = reaches && OddParity(u & static_cast<Word>(y));
      if (reaches && !SumOfOddSyndromes(syndromes, y, kRequired - 3)) expected.push_back(y);
    }

    // The whole list at once (marks), and one candidate at a time (pairs).
    // A candidate list holds its count at kCandidateCountIndex.
    std::vector<std::int32_t> list(kCandidateCountIndex + 1);
    std::vector<std::int32_t> classes(kCandidateCountIndex + 1);
    std::copy(all.begin(), all.end(), list.begin() + 1);
    list[kCandidateCountIndex] = static_cast<std::int32_t>(all.size());
    const std::int32_t kept =
        DropCandidatesBelow(*search, *analysis, a, kRequired, false, list.data(), classes.data());
    EXPECT_EQ(std::vector<std::int32_t>(list.begin() + 1, list.begin() + 1 + kept), expected);

    std::vector<std::int32_t> one_by_one;
    for (std::int32_t y : all) {
      PrepareClasses(*search, *analysis, a);  // no marks of sums of 5 left
      list[1] = y;
      list[kCandidateCountIndex] = 1;
      if (DropCandidatesBelow(*search, *analysis, a, kRequired, false, list.data(),
                              classes.data()) == 1)
        one_by_one.push_back(y);
    }
    EXPECT_EQ(one_by_one, expected);
  }
}

}  // namespace
