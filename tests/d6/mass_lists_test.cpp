// The two right-hand sides of lists without weight-2 words against complete
// lists: the distance-6 program's lists of all self-dual codes of lengths
// 8 .. 28 (their own tests prove them complete), filtered by the weight
// counts of their S files.  Over the codes without words of weight 2,
// sum n!/|Aut| must be N>=4(n) and sum A_4 n!/|Aut| must be M4(n).
#include <sstream>

#include "large/large.h"
#include "large/mass.h"
#include "tests/d4/search_support.h"

using namespace sdcodes;

namespace {

using namespace searchtest;

std::string DigitText(const Large& a) {
  std::string t;
  for (int i = 0; i < a.length; ++i) t += static_cast<char>('0' + a.digits[i]);
  return t;
}

TEST(MassOfListsWithoutWeight2Words, MatchesTheClosedForms) {
  GeneratorState& s = GlobalState();
  for (int t = 4; t <= 14; ++t) {
    const unsigned n = static_cast<unsigned>(2 * t);
    SCOPED_TRACE("length " + std::to_string(n));
    const std::string dir = TempDir("mass_lists");
    RunD6FromStart(dir, t);
    FactorialLarge(s, n);
    Large codes{}, pairs{};
    StrToNum(codes, "0");
    StrToNum(pairs, "0");
    std::istringstream lines(ReadFile(dir + "/1S.txt"));
    std::string line;
    int records = 0;
    while (std::getline(lines, line)) {
      if (line.empty() || line[0] != '?') continue;
      ++records;
      std::istringstream fields(line.substr(1));
      int a2 = 0, a4 = 0, a6 = 0, a8 = 0;
      std::string order;
      fields >> a2 >> a4 >> a6 >> a8 >> order;
      if (a2 != 0) continue;
      Large g{}, q{}, r{}, a{};
      StrToNum(g, order.c_str());
      LargeDivide(s.mass.n_factorial, g, q, r);
      EXPECT_EQ(DigitText(r), "0");
      AddLarge(codes, q);
      if (a4 != 0) {
        Convert_Int32_To_Large(static_cast<std::int32_t>(a4), a);
        MultiplyLarge(q, a);
        AddLarge(pairs, q);
      }
    }
    EXPECT_EQ(records, testsupport::KnownSelfDualCount(static_cast<int>(n)));
    Large expected{};
    MassNoWeight2(n, expected);
    EXPECT_EQ(DigitText(codes), DigitText(expected));
    MassWeight4Pairs(n, expected);
    EXPECT_EQ(DigitText(pairs), DigitText(expected));
    FreeLarge(s.mass.n_factorial);
    std::system(("rm -rf '" + dir + "'").c_str());
  }
}

}  // namespace
