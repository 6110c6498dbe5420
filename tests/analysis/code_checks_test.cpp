// The checkers of the analysis and of the accepted codes
// (analysis/analysis_checks.h, run/self_dual.h), and how a failed check
// ends the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/analysis_checks.h"
#include "run/self_dual.h"
#include "state/checks.h"
#include "tests/support/codes.h"

using namespace sdcodes;

namespace {

// Keeps the generators in their order, so a prefix of the result spans a subcode of known
// dimension.
std::vector<Word> Rows(const testsupport::Code& c) {
  std::vector<Word> rows;
  for (const testsupport::Row& r : c.rows) rows.push_back(testsupport::RowBits(r));
  return rows;
}

// Tests every codeword, so for the [8, 4] code at weight 4 it picks 14 of the 16 words, leaving
// out zero and the all-ones word.
std::vector<Word> WordsOfWeight(const testsupport::Code& c, int weight) {
  std::vector<Word> out;
  for (std::uint64_t w : testsupport::AllCodewords(c))
    if (testsupport::Weight64(w) == weight) out.push_back(w);
  return out;
}

TEST(CodeChecks, SelectedWordsSpanTheCodeOrNot) {
  const testsupport::Code e8 = testsupport::ExtendedHamming8();
  const std::vector<Word> rows = Rows(e8);
  const std::vector<Word> tetrads = WordsOfWeight(e8, 4);
  // The tetrads alone already have full rank 4, so this case fails only if each word's membership
  // in the code is checked too.
  std::vector<Word> with_stranger = tetrads;
  with_stranger.push_back(0x80);  // weight 1: no codeword
  // Three independent rows reach 8 of the 16 codewords: all are members, but the rank is one
  // short.
  const std::vector<Word> three_rows(rows.begin(), rows.begin() + 3);
  struct Case {
    const char* name;
    std::vector<Word> words;
    bool spans;
  };
  const std::vector<Case> cases = {
      {"the tetrads", tetrads, true},
      {"the generator rows", rows, true},
      {"three rows: a subcode", three_rows, false},
      {"a word outside the code", with_stranger, false},
      {"no words", {}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WordsSpanCode(c.words.data(), static_cast<int>(c.words.size()), rows.data(), e8.k),
              c.spans)
        << c.name;
}

TEST(CodeChecks, SelfDualCodesAndMatricesThatSpanNone) {
  struct Case {
    const char* name;
    std::vector<Word> rows;
    int n;
    bool self_dual;
  };
  // In the mixed rows, 1111 and 0011 share two ones, an even overlap, and are independent. 1100
  // and 0110 have even weight but share a single one, so their product is 1. The repeated 1100 is
  // orthogonal to itself but gives rank 1 where length 4 needs 2. At length 10 the four e8 rows
  // stay orthogonal, yet a self-dual code needs five.
  const std::vector<Case> cases = {
      {"i2", {0b11}, 2, true},
      {"e8", Rows(testsupport::ExtendedHamming8()), 8, true},
      {"i2 + i2, rows mixed", {0b1111, 0b0011}, 4, true},
      {"a row of odd weight", {0b1110, 0b0011}, 4, false},
      {"rows not orthogonal", {0b1100, 0b0110}, 4, false},
      {"dependent rows", {0b1100, 0b1100}, 4, false},
      {"a length other than twice the dimension", Rows(testsupport::ExtendedHamming8()), 10, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SpansSelfDualCode(c.rows.data(), static_cast<int>(c.rows.size()), c.n), c.self_dual)
        << c.name;
}

TEST(CodeChecksDeathTest, AFailedCheckNamesItselfAndAborts) {
  // The statement runs in a child process, so the abort does not end the test run. The pattern is
  // a regular expression, hence the escaped parentheses.
  EXPECT_DEATH(CheckFailed("a corrupted input", "file.cpp", 7),
               "internal check failed: a corrupted input \\(file.cpp:7\\)");
  // The macro: a failing check ends the program when the checks are built
  // in, and costs nothing otherwise.
  if constexpr (kChecks) {
    EXPECT_DEATH(SDCODES_CHECK(1 + 1 == 3, "arithmetic"), "internal check failed: arithmetic");
  } else {
    // Passing here means just that execution continues past the false condition.
    SDCODES_CHECK(1 + 1 == 3, "arithmetic");
  }
}

}  // namespace
