// sdcodes estimate end to end, on lengths whose complete classification
// is known: lists of lengths 28, 30 and 32 made from the [4,2] code by the
// distance-6 program, estimates of the next lengths, whose intervals must
// hold the true numbers of codes (1, 1, 1, 2, ..., 3295, 24147), the mass
// formulas and the distance split at length 32 (731 codes with d = 2, 2482
// with d = 4, 74 with d = 6 and the 8 extremal [32,16,8] codes); a sample
// as large as the list gives the exact values; bad options are refused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "run/exit_status.h"
#include "tests/support/run_program.h"

using namespace sdcodes;

namespace {

using testsupport::ProgramResult;
using testsupport::RunProgram;
namespace fs = std::filesystem;

const std::string kSdcodes = SDCODES_EXE;
const std::string kD6 = SDCODES_D6_EXE;
const std::string kLists = SDCODES_ESTIMATE_LISTS;

// The lists, made once per build folder (a process that finds them made
// reuses them; each is written under a temporary name and renamed).
std::string List(int length) {
  const std::string path = kLists + "/l" + std::to_string(length);
  if (fs::exists(path)) return path;
  fs::create_directories(kLists);
  const std::string input = length == 28 ? std::string(SDCODES_SOURCE_DIR) + "/data/4_2"
                                         : List(length - 2);
  const std::string work = kLists + "/make" + std::to_string(length) + "." + std::to_string(getpid());
  fs::create_directories(work);
  const std::string text = testsupport::ReadWhole(input);
  const std::string records = std::to_string(std::count(text.begin(), text.end(), '?'));
  const ProgramResult made =
      RunProgram({kD6, "--input", input, "--target", std::to_string(length / 2),
                  "--interval-size", records, "--dir", work + "/"},
                 work);
  EXPECT_EQ(made.status, 0) << made.out;
  fs::rename(work + "/1M.txt", path);
  fs::remove_all(work);
  return path;
}

struct Row {
  double estimate = 0, low = 0, high = 0;
};

// The rows of the table by "section/name", e.g. "codes/d = 4", "ratio/all",
// "mass/all": estimate and interval.
std::map<std::string, Row> Rows(const std::string& table) {
  std::map<std::string, Row> rows;
  std::istringstream in(table);
  std::string section;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("codes of length", 0) == 0) {
      section = line.find("ratio") != std::string::npos ? "ratio" : "codes";
    } else if (line.rfind("mass,", 0) == 0) {
      section = "mass";
    } else if (line.rfind("CPU", 0) == 0) {
      section = "cpu";
    } else if (line.rfind("output", 0) == 0) {
      section = "bytes";
    } else if (line.rfind("  ", 0) == 0) {
      const std::size_t open = line.find('[');
      const std::size_t comma = line.find(',', open);
      const std::size_t close = line.find(']', comma);
      if (open == std::string::npos || comma == std::string::npos) continue;
      std::string head = line.substr(2, open - 2);
      while (!head.empty() && head.back() == ' ') head.pop_back();
      const std::size_t last_gap = head.find_last_of(' ');
      Row r;
      r.estimate = std::atof(head.substr(last_gap + 1).c_str());
      std::string name = head.substr(0, last_gap);
      while (!name.empty() && name.back() == ' ') name.pop_back();
      r.low = std::atof(line.substr(open + 1, comma - open - 1).c_str());
      r.high = std::atof(line.substr(comma + 1, close - comma - 1).c_str());
      rows[section + "/" + name] = r;
    }
  }
  return rows;
}

// The exact values the table shows beside its rows: "section/name" -> value.
std::map<std::string, double> ExactColumn(const std::string& table) {
  std::map<std::string, double> exact;
  std::istringstream in(table);
  std::string section;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("codes of length", 0) == 0) {
      section = line.find("ratio") != std::string::npos ? "ratio" : "codes";
    } else if (line.rfind("mass,", 0) == 0) {
      section = "mass";
    }
    const std::size_t at = line.find("exact ");
    if (line.rfind("  ", 0) != 0 || at == std::string::npos) continue;
    std::string head = line.substr(2, line.find('[') - 2);
    while (!head.empty() && head.back() == ' ') head.pop_back();
    std::string name = head.substr(0, head.find_last_of(' '));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    exact[section + "/" + name] = std::atof(line.substr(at + 6).c_str());
  }
  return exact;
}

// The command with two runs side by side, in a folder of its own (the
// capture files of RunProgram are per folder; tests run in parallel).
ProgramResult Estimate(std::vector<std::string> args) {
  args.insert(args.begin(), {kSdcodes, "estimate"});
  args.insert(args.end(), {"--jobs", "2", "--no-progress"});
  testsupport::ScratchDir cwd("estimate");
  return RunProgram(args, cwd.path, "", false, 300);
}

struct CoverageCase {
  const char* name;
  int list_length;
  std::vector<std::string> args;
  // True values the table does not know itself (the distance split).
  std::map<std::string, double> truths;
  // The rows whose true value is checked (from `truths` or the table's
  // exact column).
  std::vector<std::string> checked;
};

const std::map<std::string, double> kSplit32 = {
    {"codes/d = 2", 731},  {"codes/d = 4", 2482},  {"codes/d >= 6", 82}, {"codes/d >= 4", 2564},
    {"ratio/d = 4", 2482}, {"ratio/d >= 6", 82}};

class Coverage : public ::testing::TestWithParam<CoverageCase> {};

// Over three seeds, every interval lies within two of its half-widths of
// the true value (a biased estimator, a stratum left out, a wrong expansion
// factor fall far outside), and most intervals hold it.
TEST_P(Coverage, IntervalsHoldTheTrueValues) {
  const CoverageCase& c = GetParam();
  int checks = 0, inside = 0;
  for (const char* seed : {"1", "2", "3"}) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--input", List(c.list_length), "--seed", seed});
    const ProgramResult r = Estimate(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::map<std::string, Row> rows = Rows(r.out);
    std::map<std::string, double> truths = ExactColumn(r.out);
    for (const auto& [k, v] : c.truths) truths[k] = v;
    for (const std::string& name : c.checked) {
      ASSERT_TRUE(rows.count(name) && truths.count(name)) << name << "\n" << r.out;
      const Row& row = rows.at(name);
      const double truth = truths.at(name);
      const double half = (row.high - row.low) / 2;
      ++checks;
      if (row.low <= truth * (1 + 1e-6) && truth <= row.high * (1 + 1e-6)) ++inside;
      EXPECT_LE(std::fabs(row.estimate - truth), 2 * half + 1e-6 * truth)
          << name << " seed " << seed << "\n" << r.out;
    }
  }
  EXPECT_GE(inside, 0.8 * checks) << inside << " of " << checks;
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, Coverage,
    ::testing::Values(
        CoverageCase{"d6_30_to_32",
                     30,
                     {"--distance", "6", "--target", "16", "--sample", "150"},
                     kSplit32,
                     {"codes/all", "codes/d = 2", "codes/d = 4", "codes/d >= 6", "mass/all",
                      "mass/d >= 4", "mass/weight-4 sum of d = 4"}},
        CoverageCase{"d6_32_to_34",
                     32,
                     {"--distance", "6", "--target", "17", "--sample", "300"},
                     {},
                     {"codes/all", "codes/d = 2", "codes/d >= 4", "mass/all", "mass/d >= 4",
                      "ratio/all"}},
        CoverageCase{"d6_28_to_32_two_stages",
                     28,
                     {"--distance", "6", "--target", "16", "--sample", "100", "--children", "300"},
                     kSplit32,
                     {"codes/all", "codes/d = 2", "codes/d = 4"}},
        CoverageCase{"d4_28_to_32",
                     28,
                     {"--distance", "4", "--sample", "80"},
                     {{"codes/d = 4", 2482}, {"ratio/d = 4", 2482}},
                     {"codes/d = 4", "mass/weight-4 sum of d = 4", "ratio/d = 4"}},
        CoverageCase{"census_28_to_32",
                     28,
                     {"--census", "--sample", "80", "--children", "200", "--sample-d4", "80"},
                     kSplit32,
                     {"codes/all", "codes/d = 2", "codes/d = 4", "codes/d >= 6", "mass/d >= 4",
                      "mass/weight-4 sum of d = 4", "ratio/all", "ratio/d = 4", "ratio/d >= 6"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A sample as large as the list runs every code: the estimates are the
// true values with intervals of width 0, and the census's parts (d = 2
// from the codes of length 30 plus a twin pair, with their groups; d = 4
// from the distance-4 program; d >= 6 from the distance-6 program) add up
// to the mass formulas exactly.
TEST(WholeList, ExactValues) {
  const ProgramResult r = Estimate({"--census", "--input", List(28), "--sample", "261",
                                    "--children", "100000"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::map<std::string, Row> rows = Rows(r.out);
  std::map<std::string, double> truths = ExactColumn(r.out);
  for (const auto& [k, v] : kSplit32) truths[k] = v;
  truths["codes/d = 8, type I"] = 3;
  truths["codes/d = 8, type II"] = 5;
  for (const auto& [name, truth] : truths) {
    if (name.rfind("ratio/", 0) == 0) continue;  // a ratio is exact only to rounding
    ASSERT_TRUE(rows.count(name)) << name << "\n" << r.out;
    EXPECT_NEAR(rows.at(name).estimate, truth, 1e-6 * truth) << name << "\n" << r.out;
    EXPECT_NEAR(rows.at(name).low, rows.at(name).high, 1e-6 * truth) << name;
  }
  EXPECT_EQ(r.out.find("OUTSIDE"), std::string::npos) << r.out;
}

// The same seed gives the same sample and the same estimates (only the
// CPU times, measured, differ); another seed another sample.
TEST(Seed, Reproducible) {
  const auto counts = [](const std::string& seed) {
    const ProgramResult r = Estimate({"--distance", "6", "--input", List(28), "--target", "15",
                                      "--sample", "40", "--seed", seed});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string codes_and_mass;
    for (const auto& [name, row] : Rows(r.out)) {
      if (name.rfind("cpu/", 0) != 0) codes_and_mass += name + " " + std::to_string(row.estimate) + "\n";
    }
    return codes_and_mass;
  };
  const std::string first = counts("5");
  EXPECT_EQ(first, counts("5"));
  EXPECT_NE(first, counts("6"));
}

struct BadCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  const char* message;
};

class BadOptions : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadOptions, RefusedClearly) {
  const BadCase& c = GetParam();
  std::vector<std::string> args;
  for (const std::string& a : c.args) args.push_back(a == "L28" ? List(28) : a);
  const ProgramResult r = Estimate(args);
  EXPECT_EQ(r.status, c.status) << r.out << r.err;
  EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("estimate of"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadOptions,
    ::testing::Values(
        BadCase{"no_route", {"--input", "L28"}, kExitUsage, "--distance 4|6 or --census"},
        BadCase{"two_routes", {"--census", "--distance", "6", "--input", "L28"}, kExitUsage,
                "--distance 4|6 or --census"},
        BadCase{"distance_5", {"--distance", "5", "--input", "L28"}, kExitUsage, "--distance"},
        BadCase{"target_too_high", {"--distance", "6", "--input", "L28", "--target", "22"},
                kExitUsage, "between 15 and 21"},
        BadCase{"target_not_above", {"--distance", "6", "--input", "L28", "--target", "14"},
                kExitUsage, "between 15 and 21"},
        BadCase{"distance_4_target", {"--distance", "4", "--input", "L28", "--target", "15"},
                kExitUsage, "dimension + 2 = 16"},
        BadCase{"sample_1", {"--distance", "6", "--input", "L28", "--sample", "1"}, kExitUsage,
                "--sample must be at least 2"},
        BadCase{"min_distance_d4", {"--distance", "4", "--input", "L28", "--min-distance", "8"},
                kExitUsage, "needs --distance 6"},
        BadCase{"min_distance_odd", {"--distance", "6", "--input", "L28", "--min-distance", "5"},
                kExitUsage, "even number"},
        BadCase{"min_distance_0", {"--distance", "6", "--input", "L28", "--min-distance", "0"},
                kExitUsage, "even number"},
        BadCase{"jobs_0", {"--distance", "6", "--input", "L28", "--jobs", "0"}, kExitUsage,
                "--jobs"},
        BadCase{"missing_input", {"--distance", "6", "--input", "/nonexistent/list"},
                kExitInputUnreadable, "missing"},
        BadCase{"failing_runs",
                {"--distance", "6", "--input", "L28", "--target", "15", "--launcher", "false"},
                kExitIntervalFailed, "fail"}),
    [](const auto& info) { return std::string(info.param.name); });

// A list that is not one of self-dual codes of one length is refused.
TEST(BadInput, MixedLengthsAndNoRecords) {
  testsupport::ScratchDir dir("estimate-input");
  const std::string mixed = dir / "mixed";
  testsupport::WriteWhole(mixed, "? 2 4 2 1 8\n1010\n0101\n2 1 0 0 \n? 1 2 2 2 2\n11\n1 0 0 0 \n");
  ProgramResult r = Estimate({"--distance", "6", "--input", mixed});
  EXPECT_EQ(r.status, kExitBadInput) << r.err;
  EXPECT_NE(r.err.find("one length"), std::string::npos) << r.err;
  testsupport::WriteWhole(mixed, "nothing here\n");
  r = Estimate({"--distance", "6", "--input", mixed});
  EXPECT_EQ(r.status, kExitBadInput) << r.err;
}

}  // namespace

namespace {

// SIGTERM (a time limit, scancel) stops the runs in order: the command
// ends with 128 + 15 and leaves no temporary folder behind.
TEST(Interrupt, StopsAndCleansUp) {
  testsupport::ScratchDir tmp("estimate-tmp");
  const std::string list = List(30);
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("TMPDIR", tmp.path.c_str(), 1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execl(kSdcodes.c_str(), kSdcodes.c_str(), "estimate", "--distance", "6", "--input",
          list.c_str(), "--target", "17", "--sample", "700", "--jobs", "2", "--no-progress",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  // Until the first runs are under way.
  for (int i = 0; i < 200 && fs::is_empty(tmp.path); ++i) usleep(20000);
  usleep(200000);
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kExitSignalBase + SIGTERM);
  EXPECT_TRUE(fs::is_empty(tmp.path));
}

}  // namespace

namespace {

// --min-distance D goes to the distance-6 program's last step, and the
// codes that cannot reach D (one step lowers the minimum distance by at
// most 2) are left out of the sample before: from the whole list of
// length 28 the estimate is exact, the 8 extremal [32,16,8] codes, 3 of
// type I and 5 of type II.  Skipped with a program that has no filter.
TEST(MinDistance, ExtremalCodesOfLength32) {
  const ProgramResult help = RunProgram({kD6, "--help"}, testing::TempDir());
  if (help.out.find("--min-distance") == std::string::npos) {
    GTEST_SKIP() << kD6 << " has no --min-distance";
  }
  const ProgramResult r = Estimate({"--distance", "6", "--input", List(28), "--target", "16",
                                    "--min-distance", "8", "--sample", "261", "--children",
                                    "100000"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::map<std::string, Row> rows = Rows(r.out);
  for (const auto& [name, truth] : std::map<std::string, double>{
           {"codes/all", 8}, {"codes/d = 8, type I", 3}, {"codes/d = 8, type II", 5}}) {
    ASSERT_TRUE(rows.count(name)) << name << "\n" << r.out;
    EXPECT_EQ(rows.at(name).estimate, truth) << name;
    EXPECT_EQ(rows.at(name).low, rows.at(name).high) << name;
  }
  EXPECT_EQ(rows.count("codes/d = 4"), 0u) << r.out;
}

}  // namespace
