// The console program with --min-distance D against the same run without
// it: the filtered run must write exactly the codes of minimum distance
// >= D of the unfiltered one, as the same records in the same order (the
// filter may drop whole classes, never change a representative), and
// sdcodes merge, which recomputes every minimum distance with nauty, must
// turn both into byte-identical lists.  D = 4 is proved complete by
// N>=4(n); from D = 6 on the run says it is filtered.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "run/exit_status.h"
#include "tests/support/run_program.h"

using namespace sdcodes;

namespace {

using testsupport::ProgramResult;
using testsupport::ReadWhole;
using testsupport::RunProgram;
using testsupport::ScratchDir;
namespace fs = std::filesystem;

const std::string kD6 = SDCODES_D6_EXE;
const std::string kTool = SDCODES_EXE;

// The code records of an M file without their serial numbers (the third
// number of the header counts the codes of a run), with the minimum
// distance read from the weight counts A2, A4, A6, A8 (10: none of them).
struct Record {
  std::string text;
  int distance;
};

std::vector<Record> Records(const std::string& m_file) {
  std::vector<Record> records;
  std::istringstream lines(m_file);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] != '?') continue;
    std::istringstream header(line.substr(1));
    std::string k, n, two, serial, order;
    header >> k >> n >> two >> serial >> order;
    Record r{"? " + k + " " + n + " " + two + " " + order + "\n", 10};
    for (int row = 0; row < std::stoi(k) && std::getline(lines, line); ++row) r.text += line + "\n";
    std::getline(lines, line);
    r.text += line + "\n";
    std::istringstream weights(line);
    for (int w = 2; w <= 8; w += 2) {
      long long count = 0;
      weights >> count;
      if (count != 0 && r.distance == 10) r.distance = w;
    }
    records.push_back(r);
  }
  return records;
}

std::string RecordsOfDistance(const std::vector<Record>& records, int at_least) {
  std::string text;
  for (const Record& r : records)
    if (r.distance >= at_least) text += r.text;
  return text;
}

std::string LastLine(const std::string& text, const std::string& start) {
  const std::size_t at = text.rfind("\n" + start);
  if (at == std::string::npos) return "";
  return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

// The folder of the run with --min-distance D (0: none).
std::string RunName(int D) {
  std::string name = "d";  // (a "d" + std::string raises a false -Wrestrict)
  name += std::to_string(D);
  return name;
}

// A run of the console program into dir/name; its standard output.
std::string RunD6(const ScratchDir& dir, const std::string& name, const std::string& input,
                int target, int min_distance) {
  fs::create_directories(dir / name);
  // The inputs hold fewer codes than an interval (1000).
  std::vector<std::string> argv = {kD6, "--input", input, "--target", std::to_string(target),
                                   "--dir", name};
  if (min_distance > 0) argv.insert(argv.end(), {"--min-distance", std::to_string(min_distance)});
  const ProgramResult r = RunProgram(argv, dir.path);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  return r.out;
}

// sdcodes merge of one M file, with --min-distance when given; the three
// merged files.
std::string Merge(const ScratchDir& dir, const std::string& m_file, const std::string& out,
                  int min_distance) {
  std::vector<std::string> argv = {kTool, "merge", m_file, "-o", out};
  if (min_distance > 0) argv.insert(argv.end(), {"--min-distance", std::to_string(min_distance)});
  const ProgramResult r = RunProgram(argv, dir.path);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  return ReadWhole(dir / (out + "M.txt")) + ReadWhole(dir / (out + "S.txt")) +
         ReadWhole(dir / (out + "Mas.txt"));
}

// Every filtered run from one input against the unfiltered run of the
// same input and target.
void CompareFilteredRuns(const ScratchDir& dir, const std::string& input, int target) {
  const int n = 2 * target;
  RunD6(dir, "all", input, target, 0);
  const std::string all_m = ReadWhole(dir / "all/1M.txt");
  const std::vector<Record> all = Records(all_m);
  ASSERT_FALSE(all.empty());
  for (const int D : {4, 6, 8}) {
    SCOPED_TRACE("length " + std::to_string(n) + ", D = " + std::to_string(D));
    const std::string name = RunName(D);
    const std::string out = RunD6(dir, name, input, target, D);
    const std::string kept = ReadWhole(dir / (name + "/1M.txt"));
    EXPECT_EQ(RecordsOfDistance(Records(kept), 0), RecordsOfDistance(all, D));
    if (D == 4) {
      EXPECT_EQ(LastLine(out, "mass check:"),
                "mass check: sum of n!/|Aut| over the codes found against N>=4(" +
                    std::to_string(n) + ")");
      EXPECT_EQ(LastLine(out, "verdict:"), "verdict: complete");
    } else {
      EXPECT_NE(LastLine(out, "filter:"), "");
      EXPECT_EQ(LastLine(out, "verdict:"), "verdict: filtered");
    }
    if (RecordsOfDistance(all, D).empty()) continue;  // merge refuses an empty list
    EXPECT_EQ(Merge(dir, name + "/1M.txt", name + "_", 0),
              Merge(dir, "all/1M.txt", "all" + name + "_", D));
  }
}

class FilteredFromTheFourTwoCode : public ::testing::TestWithParam<int> {};

TEST_P(FilteredFromTheFourTwoCode, WritesExactlyTheCodesOfMinimumDistanceAtLeastD) {
  ScratchDir dir("min-distance");
  fs::copy_file(std::string(SDCODES_SOURCE_DIR) + "/data/4_2", dir / "4_2");
  CompareFilteredRuns(dir, "4_2", GetParam());
}

// Lengths 16 .. 32.
INSTANTIATE_TEST_SUITE_P(Lengths, FilteredFromTheFourTwoCode, ::testing::Range(8, 17),
                         [](const ::testing::TestParamInfo<int>& p) {
                           return "Length" + std::to_string(2 * p.param);
                         });

// From a list of codes whose own dimension is filtered already (the input
// codes below the bound are dropped, and at the last step the input code
// is the parent of the candidates).
struct FromList {
  int list_target;  // the list: all codes of dimension list_target
  int target;
};

TEST(FilteredFromAList, WritesExactlyTheCodesOfMinimumDistanceAtLeastD) {
  for (const FromList c : {FromList{12, 13}, FromList{13, 15}}) {
    SCOPED_TRACE("from length " + std::to_string(2 * c.list_target));
    ScratchDir dir("min-distance-list");
    fs::copy_file(std::string(SDCODES_SOURCE_DIR) + "/data/4_2", dir / "4_2");
    RunD6(dir, "list", "4_2", c.list_target, 0);
    fs::copy_file(dir / "list/1M.txt", dir / "input");
    CompareFilteredRuns(dir, "input", c.target);
  }
}

// sdcodes check --min-distance D judges such lists: every code must reach D,
// and the mass formula is the one of the codes it claims (N(n) for D = 2,
// N>=4(n) for D = 4, none from D = 6 on: valid lists are then filtered).
struct CheckCase {
  int list_distance;   // the list: a run with this --min-distance (0: none)
  int claim;           // check --min-distance
  const char* verdict;
  int status;
};

TEST(CheckWithMinimumDistance, JudgesTheClaimOfTheList) {
  const std::vector<CheckCase> cases = {
      {0, 2, "verdict: complete", 0},   {4, 4, "verdict: complete", 0},
      {6, 6, "verdict: filtered", 0},   {8, 8, "verdict: filtered", 0},
      {6, 4, "verdict: partial", 20},   // valid, the codes of d = 4 are missing
      {0, 4, "verdict: invalid", 21},   // codes of d = 2
      {4, 6, "verdict: invalid", 21},   // codes of d = 4
  };
  ScratchDir dir("min-distance-check");
  fs::copy_file(std::string(SDCODES_SOURCE_DIR) + "/data/4_2", dir / "4_2");
  for (const int D : {0, 4, 6, 8}) RunD6(dir, RunName(D), "4_2", 12, D);
  for (const CheckCase& c : cases) {
    SCOPED_TRACE("list d >= " + std::to_string(c.list_distance) + ", claim " +
                 std::to_string(c.claim));
    const ProgramResult r = RunProgram(
        {kTool, "check", "--quiet", "--min-distance", std::to_string(c.claim),
         RunName(c.list_distance) + "/1M.txt"},
        dir.path);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_EQ(LastLine(r.out, "verdict:"), c.verdict) << r.out;
  }
}

// sdcodes run --min-distance D runs every interval filtered, keeps D in its
// plan (a resumption without it is refused) and merges the same list as
// one filtered console run; its verdict for D >= 6 is filtered, status 0.
TEST(RunWithMinimumDistance, IntervalsTogetherGiveTheFilteredList) {
  ScratchDir dir("min-distance-run");
  fs::copy_file(std::string(SDCODES_SOURCE_DIR) + "/data/4_2", dir / "4_2");
  RunD6(dir, "list", "4_2", 12, 0);
  fs::copy_file(dir / "list/1M.txt", dir / "input");
  RunD6(dir, "console", "input", 14, 6);
  const std::vector<std::string> run = {kTool,           "run",  "--distance",     "6",
                                        "--input",       "input", "--target",      "14",
                                        "--interval-size", "20", "--min-distance", "6",
                                        "rundir"};
  const ProgramResult r = RunProgram(run, dir.path);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(LastLine(r.out, "verdict:"), "verdict: filtered") << r.out;
  Merge(dir, "console/1M.txt", "console_", 0);
  EXPECT_EQ(ReadWhole(dir / "rundir/M.txt"), ReadWhole(dir / "console_M.txt"));
  std::vector<std::string> unfiltered(run.begin(), run.end() - 3);
  unfiltered.push_back("rundir");
  EXPECT_EQ(RunProgram(unfiltered, dir.path).status, kExitPlanMismatch);
}

}  // namespace
