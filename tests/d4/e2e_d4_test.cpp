// The distance-4 console program end to end: from the complete lists of
// self-dual codes of lengths 4 .. 20 (made by the distance-6 program, whose
// lists its own tests prove complete) it must give every self-dual code of
// length n+4 with minimum distance 4 exactly once, with exact group orders.
#include <map>

#include "tests/d4/search_support.h"

using namespace sdcodes;

namespace {

using namespace searchtest;

// Known numbers of self-dual codes with minimum distance exactly 4.
const std::map<int, int> kDistance4Counts = {{8, 1},  {10, 0}, {12, 1}, {14, 1}, {16, 3},
                                             {18, 2}, {20, 7}, {22, 8}, {24, 28}};

std::vector<OutputCode> RunD4(const std::string& dir, const std::string& input_path,
                              std::string* stdout_text = nullptr) {
  std::system(("cp '" + input_path + "' '" + dir + "/in'").c_str());
  const std::string out = RunProgram(ExeD4(), dir, "2\nin\n1\n");
  if (stdout_text) *stdout_text = out;
  return ReadOutput(dir + "/1M_d4.txt");
}

TEST(EndToEndD4, AllDistance4CodesFromCompleteLists) {
  ASSERT_TRUE(testsupport::NautyAvailable());
  const std::string lists = TempDir("d4_lists");
  for (int n = 4; n <= 20; n += 2) {
    SCOPED_TRACE("input length " + std::to_string(n));
    std::string input = lists + "/4_2";
    if (n > 4) {
      const std::string d6 = TempDir("d4_src");
      RunD6FromStart(d6, n / 2);
      input = lists + "/L" + std::to_string(n);
      std::system(("cp '" + d6 + "/1M.txt' '" + input + "' && rm -rf '" + d6 + "'").c_str());
    } else {
      std::system(("printf '? 2 4\\n1010\\n0101\\n' > '" + input + "'").c_str());
    }
    const std::string dir = TempDir("d4_run");
    const std::vector<OutputCode> codes = RunD4(dir, input);
    EXPECT_EQ(static_cast<int>(codes.size()), kDistance4Counts.at(n + 4));
    for (const OutputCode& c : codes) {
      EXPECT_EQ(c.code.n, n + 4);
      EXPECT_EQ(MinimumDistance(c.code), 4) << c.text;
      for (int i = 0; i < c.code.k; ++i)
        for (int j = 0; j < c.code.k; ++j) EXPECT_EQ(c.code.rows[i][j], i == j ? 1 : 0);
    }
    CheckWithNauty(codes);
    if (n == 20) {
      // The [24,12,4] code with |Aut| = 774144 and 14 weight-4 words is the
      // one lost when the analysis rejects on the pair weights of a single
      // weight-4 vector; it must be there.
      bool found = false;
      for (const OutputCode& c : codes)
        found |= c.aut_order == "774144" && testsupport::WeightEnumerator(c.code)[4] == 14;
      EXPECT_TRUE(found);
      // An M file of this program is a valid input file of it.
      const std::string again = TempDir("d4_again");
      std::string menu;
      const std::vector<OutputCode> next = RunD4(again, dir + "/1M_d4.txt", &menu);
      EXPECT_NE(menu.find("The codes has parameters [24, 12] (Total number = 28)"), std::string::npos);
      EXPECT_FALSE(next.empty());
      for (const OutputCode& c : next) {
        EXPECT_EQ(c.code.n, 28);
        EXPECT_TRUE(testsupport::IsSelfDual(c.code));
      }
      std::system(("rm -rf '" + again + "'").c_str());
    }
    std::system(("rm -rf '" + dir + "'").c_str());
  }
  std::system(("rm -rf '" + lists + "'").c_str());
}

}  // namespace
