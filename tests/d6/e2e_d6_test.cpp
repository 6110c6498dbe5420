// The distance-6 console program end to end: counts, the mass formula and
// nauty's verdict on the classes, M files as input, and intervals.
#include <algorithm>

#include "tests/d4/search_support.h"

using namespace sdcodes;

namespace {

using namespace searchtest;

struct RunResult {
  std::string dir;
  std::string stdout_text;
  std::vector<OutputCode> codes;
};

RunResult RunFromStart(int t) {
  RunResult r;
  r.dir = TempDir("d6_t" + std::to_string(t));
  r.stdout_text = RunD6FromStart(r.dir, t);
  r.codes = ReadOutput(r.dir + "/1M.txt");
  return r;
}

std::vector<std::string> RecordTexts(const std::vector<OutputCode>& codes) {
  std::vector<std::string> v;
  for (const OutputCode& c : codes) v.push_back(c.aut_order + "\n" + c.text);
  std::sort(v.begin(), v.end());
  return v;
}

// From the [4,2] code: every class of length 2t exactly once, exact group
// orders, and the mass formula closes (sum of n!/|Aut| = prod (2^i + 1)).
TEST(EndToEndD6, CountsMassFormulaAndNautyClasses) {
  ASSERT_TRUE(testsupport::NautyAvailable());
  for (int t = 3; t <= 12; ++t) {
    SCOPED_TRACE("target dimension " + std::to_string(t));
    const RunResult r = RunFromStart(t);
    EXPECT_EQ(static_cast<int>(r.codes.size()), testsupport::KnownSelfDualCount(2 * t));
    const std::string aut_sum = ValueAfter(r.stdout_text, "aut sum:");
    EXPECT_FALSE(aut_sum.empty());
    EXPECT_EQ(aut_sum, ValueAfter(r.stdout_text, "mass without binomial:"));
    for (const OutputCode& c : r.codes) {
      EXPECT_EQ(c.code.n, 2 * t);
      // Standard form [I | B] as printed.
      for (int i = 0; i < c.code.k; ++i)
        for (int j = 0; j < c.code.k; ++j) EXPECT_EQ(c.code.rows[i][j], i == j ? 1 : 0);
    }
    CheckWithNauty(r.codes);
    std::system(("rm -rf '" + r.dir + "'").c_str());
  }
}

// The M file of a run is a valid input: continuing from the length-12 list
// gives the same classes of length 16 as one run from the [4,2] code.  The
// union of the outputs of the intervals of a file equals the output of one
// run over the whole file.
TEST(EndToEndD6, MFileAsInputAndIntervals) {
  const RunResult twelve = RunFromStart(6);
  ASSERT_EQ(twelve.codes.size(), 3u);
  const std::string dir = TempDir("d6_cont");
  std::system(("cp '" + twelve.dir + "/1M.txt' '" + dir + "/L12'").c_str());
  const std::string whole = RunProgram(ExeD6(), dir, "2\nL12\n3\n8\n1\n");
  EXPECT_EQ(ValueAfter(whole, "aut sum:"), ValueAfter(whole, "mass without binomial:"));
  const std::vector<OutputCode> continued = ReadOutput(dir + "/1M.txt");
  EXPECT_EQ(continued.size(), 7u);
  const RunResult direct = RunFromStart(8);
  EXPECT_EQ(CheckWithNauty(continued), CheckWithNauty(direct.codes));

  std::vector<OutputCode> pieces;
  for (int i = 1; i <= 3; ++i) {
    const std::string idir = TempDir("d6_int");
    std::system(("cp '" + twelve.dir + "/1M.txt' '" + idir + "/L12'").c_str());
    RunProgram(ExeD6(), idir, "2\nL12\n4\n1\n5\n" + std::to_string(i) + "\n3\n8\n1\n");
    const std::vector<OutputCode> part = ReadOutput(idir + "/" + std::to_string(i) + "M.txt");
    pieces.insert(pieces.end(), part.begin(), part.end());
    std::system(("rm -rf '" + idir + "'").c_str());
  }
  EXPECT_EQ(RecordTexts(pieces), RecordTexts(continued));
  for (const std::string& d : {twelve.dir, dir, direct.dir}) std::system(("rm -rf '" + d + "'").c_str());
}

}  // namespace
