// sdcodes run --min-distance D: the filter is part of the plan, every
// interval runs filtered, and the merged list is exactly the part of the
// unfiltered run's list with minimum distance >= D (the same bytes as a
// merge of that part), judged by N>=4(n) for D = 4 and 'filtered' beyond.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/run_command/run_fixture.h"

using namespace sdcodes;
using namespace sdcodes::runtest;

namespace {

// The fixture's run of the 55 codes of length 24 to length 30, filtered.
std::vector<std::string> Filtered(std::vector<std::string> args, int d) {
  args.insert(args.end() - 1, {"--min-distance", std::to_string(d)});
  return args;
}

TEST_F(RunCommandTest, AFilteredRunIsTheMatchingPartOfTheUnfilteredList) {
  ASSERT_EQ(reference_->status, 0) << reference_->err;
  const struct {
    int d;
    const char* verdict;
  } cases[] = {{4, "verdict: complete\n"}, {6, "verdict: filtered\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.d);
    const std::string name = "filtered" + std::to_string(c.d);
    const ProgramResult run = RunProgram(Filtered(Args(name), c.d), scratch_->path);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find(c.verdict), std::string::npos) << run.out;
    EXPECT_NE(ReadWhole(Dir(name) + "/plan").find("\nmin-distance " + std::to_string(c.d) + "\n"),
              std::string::npos);
    const std::string part = Dir("part" + std::to_string(c.d)) + "_";
    const ProgramResult merged =
        RunProgram({kSdcodes, "merge", "-q", "--min-distance", std::to_string(c.d),
                    Dir("reference") + "/M.txt", "-o", part},
                   scratch_->path);
    ASSERT_EQ(merged.status, 0) << merged.out << merged.err;
    EXPECT_EQ(ReadWhole(Dir(name) + "/M.txt"), ReadWhole(part + "M.txt"));
    EXPECT_EQ(ReadWhole(Dir(name) + "/S.txt"), ReadWhole(part + "S.txt"));
  }
}

TEST_F(RunCommandTest, AFilterThatCannotBeMetIsRefusedBeforeAPlan) {
  // Odd, too large for the target, or with distance 4.
  for (const std::vector<std::string>& bad :
       {Filtered(Args("bad"), 5), Filtered(Args("bad"), 10),
        std::vector<std::string>{kSdcodes, "run", "--distance", "4", "--input", "in24",
                                 "--min-distance", "4", "bad"}}) {
    const ProgramResult r = RunProgram(bad, scratch_->path);
    EXPECT_EQ(r.status, kExitUsage) << r.err;
    EXPECT_NE(r.err.find("--min-distance"), std::string::npos) << r.err;
  }
  EXPECT_FALSE(fs::exists(Dir("bad") + "/plan"));
}

}  // namespace
