// The master/worker protocol of the MPI programs, run under mpirun with 2, 3
// and 4 ranks.  The oracle is the console program's generation over the
// same file and interval: the workers' M and S records together must be
// exactly the console program's records (same classes, same group orders),
// and the master's sums and total must be the console program's.
#include <gtest/gtest.h>

#include <random>

#include "state/config.h"
#include "tests/mpi/mpi_harness.h"
#include "tests/support/codes.h"

using namespace sdcodes;

namespace {

using namespace mpitest;
using testsupport::Code;

const std::string kProgram = SDCODES_MPI_PROGRAM;
const std::string kConfigName = kDistance6 ? "menuMPI6" : "menuMPI4";
const std::string kSuffix = kDistance6 ? ".txt" : "_d4.txt";

// Six input codes: the distance-6 program extends [10,5] codes to
// dimension 7, the distance-4 program [12,6] codes to [16,8].
constexpr int kInputDimension = kDistance6 ? 5 : 6;
constexpr int kTarget = kDistance6 ? 7 : kInputDimension + 2;

std::vector<Code> InputCodes() {
  std::mt19937_64 rng(20261218);
  std::vector<Code> codes;
  codes.push_back(testsupport::Power(testsupport::RepetitionI2(), kInputDimension));
  codes.push_back(testsupport::DirectSum(
      testsupport::ExtendedHamming8(),
      testsupport::Power(testsupport::RepetitionI2(), kInputDimension - 4)));
  while (codes.size() < 6) codes.push_back(testsupport::RandomSelfDual(kInputDimension, rng));
  return codes;
}

std::string ConfigFor(const std::string& dir, int interval_size, int interval_number,
                      int print = 1) {
  Config c{dir + "/", "codes_in", {}};
  if constexpr (kDistance6) c.items.push_back(std::to_string(kTarget));
  c.items.push_back(std::to_string(interval_size));
  c.items.push_back(std::to_string(interval_number));
  c.items.push_back(std::to_string(print));
  return ConfigText(c);
}

std::string FileOf(const TempDir& dir, int rank, int interval, const std::string& kind) {
  return dir / ("cpu" + std::to_string(rank) + "_i" + std::to_string(interval) + kind + kSuffix);
}

std::string LogOf(const TempDir& dir, int rank) {
  return dir / ("cpu" + std::to_string(rank) + "_my_console.txt");
}

template <typename T>
std::vector<T> Sorted(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  return v;
}

struct Interval {
  int size;
  int number;
  int first;  // records first..last of the six lie in the interval
  int last;
};

// One MPI run against the console reference over the same interval.
void CheckAgainstConsole(int ranks, const Interval& interval) {
  SCOPED_TRACE("ranks " + std::to_string(ranks) + ", interval " +
               std::to_string(interval.number) + " of size " + std::to_string(interval.size));
  TempDir dir;
  testsupport::WriteMatrixFile(dir / "codes_in", InputCodes());
  WriteText(dir / kConfigName, ConfigFor(dir.path(), interval.size, interval.number));
  const RunResult run = RunMpi(kProgram, ranks, dir.path());
  ASSERT_EQ(run.status, 0) << run.output;

  std::filesystem::create_directory(dir / "console");
  RunConsoleReference(dir / "console", dir / "codes_in", kTarget, interval.size,
                      interval.number, true);
  const std::string console = dir / "console";
  const std::string i = std::to_string(interval.number);
  const auto console_m = Sorted(MRecords(console + "/" + i + "M" + kSuffix));
  const auto console_s = Sorted(SRecords(console + "/" + i + "S" + kSuffix));
  const auto console_r = RLines(console + "/" + i + "R" + kSuffix);
  const MassFile console_mass = ReadMass(console + "/" + i + "Mas" + kSuffix);
  ASSERT_GE(console_r.size(), 4u);

  const int n = interval.number;
  const int in_interval = interval.last >= interval.first ? interval.last - interval.first + 1 : 0;
  std::vector<std::string> union_m, union_s;
  long long worker_total = 0;
  int received = 0;
  for (int rank = 1; rank < ranks; ++rank) {
    SCOPED_TRACE("worker " + std::to_string(rank));
    for (auto& r : MRecords(FileOf(dir, rank, n, "M"))) union_m.push_back(r);
    for (auto& r : SRecords(FileOf(dir, rank, n, "S"))) union_s.push_back(r);
    const auto r_lines = RLines(FileOf(dir, rank, n, "R"));
    ASSERT_GE(r_lines.size(), 4u);
    worker_total += std::stoll(r_lines[3]);
    const std::string log = ReadText(LogOf(dir, rank));
    EXPECT_EQ(log.rfind("Hello from process " + std::to_string(rank) + ":\n", 0), 0u);
    EXPECT_EQ(CountOf(log, "\n !! Quit work from: "), 1);
    EXPECT_EQ(CountOf(log, "\n !! Quit work from: " + std::to_string(rank) + " \n"), 1);
    const std::string shape = kDistance6 ? "k=" : " k=";
    received += CountOf(log, "\n Rank " + std::to_string(rank) + ": I received matrix with " +
                                 shape + std::to_string(kInputDimension) + ", n=" +
                                 std::to_string(2 * kInputDimension) + " \n");
    EXPECT_EQ(CountOf(log, "\nStart ext_mat\n"), CountOf(log, "\nEnd ext_mat\n"));
    EXPECT_NE(log.find("\n Local generated codes=" + std::string(kDistance6 ? "=" : "") +
                       r_lines[3] + " \n\n"),
              std::string::npos);
    EXPECT_EQ(CountOf(log, "\nI send lnum"), 5);
    const std::string end = "END \nit=find(6) \n";
    EXPECT_TRUE(log.size() >= end.size() && log.substr(log.size() - end.size()) == end);
  }
  EXPECT_EQ(received, in_interval);
  EXPECT_EQ(Sorted(union_m), console_m);
  EXPECT_EQ(Sorted(union_s), console_s);

  // The master processes nothing itself and holds the totals.
  EXPECT_TRUE(MRecords(FileOf(dir, 0, n, "M")).empty());
  EXPECT_TRUE(SRecords(FileOf(dir, 0, n, "S")).empty());
  const auto master_r = RLines(FileOf(dir, 0, n, "R"));
  ASSERT_GE(master_r.size(), 4u);
  EXPECT_EQ(master_r[0], "0");
  EXPECT_EQ(master_r[3], console_r[3]);
  EXPECT_EQ(std::to_string(worker_total), console_r[3]);
  const MassFile master_mass = ReadMass(FileOf(dir, 0, n, "Mas"));
  EXPECT_EQ(master_mass.sums, console_mass.sums);
  EXPECT_EQ(master_mass.right_sides, console_mass.right_sides);

  const std::string log = ReadText(LogOf(dir, 0));
  EXPECT_EQ(CountOf(log, " RRRreadmat \n  "), in_interval);
  // The matrices of the interval go out in file order.
  std::size_t at = 0;
  for (int m = interval.first; m <= interval.last; ++m) {
    at = log.find("\n Rank:0 -> sent arr:" + std::to_string(m) + " to worker:", at);
    EXPECT_NE(at, std::string::npos) << "record " << m;
  }
  EXPECT_EQ(CountOf(log, "-> sent arr:"), in_interval);
  EXPECT_NE(log.find("\n Number of generated codes from workers =" + console_r[3] + " \n\n"),
            std::string::npos);
  EXPECT_EQ(CountOf(log, "\n I receive from process "), 5 * (ranks - 1));
  EXPECT_NE(log.find(std::string(kDistance6 ? "\nIn the end mylongnum:\n"
                                            : "\nIn the end mylongnum=\n") +
                     console_mass.sums[0] + "\n"),
            std::string::npos);
  if (in_interval == 0) {
    EXPECT_EQ(console_r[3], "0");
    EXPECT_EQ(master_mass.sums, std::vector<std::string>(5, "0"));
    for (int rank = 0; rank < ranks; ++rank) {
      EXPECT_EQ(RLines(FileOf(dir, rank, n, "R"))[3], "0") << "rank " << rank;
    }
  }
}

class ProtocolTest : public ::testing::TestWithParam<int> {};

TEST_P(ProtocolTest, WorkersTogetherWriteExactlyTheConsoleProgramsCodes) {
  const Interval cases[] = {
      {1000, 1, 1, 6},  // the whole file
      {2, 2, 3, 4},     // two matrices: at most two workers get one
  };
  for (const Interval& c : cases) CheckAgainstConsole(GetParam(), c);
}

TEST_P(ProtocolTest, AnIntervalBeyondTheEndOfTheFileGivesZeros) {
  CheckAgainstConsole(GetParam(), Interval{4, 3, 1, 0});
}

INSTANTIATE_TEST_SUITE_P(Ranks, ProtocolTest, ::testing::Values(2, 3, 4));

// A guard for the comparisons above: the console reference finds codes.
TEST(ProtocolOracle, TheReferenceRunOutputsCodes) {
  TempDir dir;
  testsupport::WriteMatrixFile(dir / "codes_in", InputCodes());
  RunConsoleReference(dir.path(), dir / "codes_in", kTarget, 1000, 1, true);
  const auto r = RLines(dir / ("1R" + kSuffix));
  ASSERT_GE(r.size(), 4u);
  EXPECT_GT(std::stoll(r[3]), 0);
}

// A complete classification through the MPI program alone: from the one
// [4,2] code to all codes of length 10, then from those to all codes of
// length 16; the count and the mass formula close.
TEST(ProtocolClassification, FromLength4ToLength16InTwoRuns) {
  if constexpr (!kDistance6) GTEST_SKIP() << "distance-6 program only";
  TempDir first;
  WriteText(first / "4_2", "? 2 4\n1010\n0101\n");
  WriteText(first / kConfigName, ConfigText(Config{first.path() + "/", "4_2", {"5", "1000", "1", "1"}}));
  const RunResult a = RunMpi(kProgram, 3, first.path());
  ASSERT_EQ(a.status, 0) << a.output;
  EXPECT_EQ(RLines(FileOf(first, 0, 1, "R"))[3], std::to_string(testsupport::KnownSelfDualCount(10)));

  TempDir second;
  std::string codes10;
  for (int rank = 1; rank < 3; ++rank) codes10 += ReadText(FileOf(first, rank, 1, "M"));
  WriteText(second / "10_all", codes10);
  WriteText(second / kConfigName,
            ConfigText(Config{second.path() + "/", "10_all", {"8", "1000", "1", "0"}}));
  const RunResult b = RunMpi(kProgram, 4, second.path());
  ASSERT_EQ(b.status, 0) << b.output;
  EXPECT_EQ(RLines(FileOf(second, 0, 1, "R"))[3], std::to_string(testsupport::KnownSelfDualCount(16)));
  const MassFile mass = ReadMass(FileOf(second, 0, 1, "Mas"));
  ASSERT_EQ(mass.sums.size(), 5u);
  ASSERT_EQ(mass.right_sides.size(), 5u);
  EXPECT_EQ(mass.sums[4], "635037975");  // prod_{i=1}^{7} (2^i + 1)
  EXPECT_EQ(mass.sums[4], mass.right_sides[4]);
  for (int w = 0; w < 4; ++w) EXPECT_EQ(mass.sums[w], mass.right_sides[w]) << "weight " << 2 * w + 2;
  // The master's summary, on standard output and at the end of its log.
  for (const std::string& text : {a.output, b.output, ReadText(second / "cpu0_my_console.txt")}) {
    EXPECT_NE(text.find("\nsummary of the run\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nverdict: complete\n"), std::string::npos) << text;
  }
  EXPECT_NE(b.output.find("\ninput codes processed: 2 of 2 in the file"), std::string::npos);
  EXPECT_NE(b.output.find("\ncodes found: 7\n"), std::string::npos) << b.output;

  // Only the first of the two codes of length 10: partial.
  WriteText(second / kConfigName,
            ConfigText(Config{second.path() + "/", "10_all", {"8", "1", "1", "0"}}));
  const RunResult c = RunMpi(kProgram, 3, second.path());
  ASSERT_EQ(c.status, 0) << c.output;
  EXPECT_NE(c.output.find("\ninput codes processed: 1 of 2 in the file (interval 1 of 2"),
            std::string::npos)
      << c.output;
  EXPECT_NE(c.output.find("\nverdict: partial\n"), std::string::npos) << c.output;
  EXPECT_EQ(ReadText(second / "cpu0_my_console.txt").rfind("verdict: partial\n"),
            ReadText(second / "cpu0_my_console.txt").size() - 17);
}

}  // namespace

namespace {

// The counts of codes, extensions and canonical forms are reduced as 64-bit
// integers: totals beyond 2^32 arrive whole at the master.
TEST(CountReduction, TotalsBeyond32BitsArriveWhole) {
  if constexpr (!kDistance6) GTEST_SKIP() << "one build is enough";
  mpitest::TempDir dir;
  const mpitest::RunResult r = mpitest::RunMpi(SDCODES_REDUCE_PROGRAM, 2, dir.path());
  ASSERT_EQ(r.status, 0) << r.output;
  // 2 * 3 * 2^31 + (0 + 1), 2 * 2^40 + 1, 2 * 7.
  EXPECT_NE(r.output.find("12884901889\n2199023255553\n14\n"), std::string::npos) << r.output;
}

// Splitting the search tree of one code among the workers.  With the poll
// before every candidate (SDCODES_SPLIT_POLL_US=0), the workers left without
// work at once ask for parts of the one busy worker's tree and get them, and
// the parts of the parts again.  Together the workers must write exactly the
// console program's codes, the master must hold its sums, and the run must
// end with one stop message per worker.  Whether a split happens at all is
// a matter of timing (on a loaded machine the busy worker may finish its
// small tree before a request reaches it), so a run without a split is
// repeated, every run checked in full.
struct SplitCase {
  const char* name;
  std::string input;  // the input file
  int target;
  int ranks;
  bool complete;  // all codes of the target length: the mass formula closes
};

// parts_sent: the parts the master sent.
void CheckSplitRun(const SplitCase& c, int& parts_sent) {
  parts_sent = 0;
  SCOPED_TRACE(c.name);
  TempDir dir;
  WriteText(dir / "codes_in", c.input);
  Config config{dir.path() + "/", "codes_in", {}};
  if constexpr (kDistance6) config.items.push_back(std::to_string(c.target));
  config.items.insert(config.items.end(), {"1000", "1", "1"});
  WriteText(dir / kConfigName, ConfigText(config));
  const RunResult run = RunMpi(kProgram, c.ranks, dir.path(), "SDCODES_SPLIT_POLL_US=0");
  ASSERT_EQ(run.status, 0) << run.output;

  std::filesystem::create_directory(dir / "console");
  RunConsoleReference(dir / "console", dir / "codes_in", c.target, 1000, 1, true);
  const std::string console = dir / "console";
  const auto console_r = RLines(console + "/1R" + kSuffix);
  ASSERT_GE(console_r.size(), 4u);

  std::vector<std::string> union_m, union_s;
  int parts_received = 0;
  for (int rank = 1; rank < c.ranks; ++rank) {
    for (auto& r : MRecords(FileOf(dir, rank, 1, "M"))) union_m.push_back(r);
    for (auto& r : SRecords(FileOf(dir, rank, 1, "S"))) union_s.push_back(r);
    const std::string log = ReadText(LogOf(dir, rank));
    EXPECT_EQ(CountOf(log, "\n !! Quit work from: " + std::to_string(rank) + " \n"), 1);
    EXPECT_EQ(CountOf(log, "\nStart ext_mat\n"), CountOf(log, "\nEnd ext_mat\n"));
    parts_received += CountOf(log, ": I received a part of a matrix with ");
  }
  EXPECT_EQ(Sorted(union_m), Sorted(MRecords(console + "/1M" + kSuffix)));
  EXPECT_EQ(Sorted(union_s), Sorted(SRecords(console + "/1S" + kSuffix)));
  EXPECT_EQ(RLines(FileOf(dir, 0, 1, "R"))[3], console_r[3]);
  const MassFile mass = ReadMass(FileOf(dir, 0, 1, "Mas"));
  EXPECT_EQ(mass.sums, ReadMass(console + "/1Mas" + kSuffix).sums);
  if (c.complete) {
    EXPECT_EQ(mass.sums, mass.right_sides);
  }

  const std::string master_log = ReadText(LogOf(dir, 0));
  parts_sent = CountOf(master_log, "-> sent a part of arr:");
  EXPECT_EQ(parts_sent, parts_received);
}

// Runs the case until its tree is split, at most kSplitAttempts times.
constexpr int kSplitAttempts = 4;
void CheckSplitRunSplits(const SplitCase& c) {
  int parts_sent = 0;
  for (int attempt = 0; attempt < kSplitAttempts && parts_sent == 0; ++attempt) {
    CheckSplitRun(c, parts_sent);
    if (::testing::Test::HasFatalFailure()) return;
  }
  EXPECT_GT(parts_sent, 0) << c.name << ": the tree was not split in " << kSplitAttempts
                           << " runs";
}

TEST(ProtocolSplitting, PartsOfOneCodesTreeTogetherGiveTheWholeTree) {
  if constexpr (kDistance6) {
    // The one [4,2] code to all 261 codes of length 28: twelve levels deep.
    CheckSplitRunSplits({"[4,2] to length 28, 4 ranks", "? 2 4\n1010\n0101\n", 14, 4, true});
    CheckSplitRunSplits({"[4,2] to length 28, 3 ranks", "? 2 4\n1010\n0101\n", 14, 3, true});
  } else {
    // Six [12,6] codes extended to [16,8]: one level, split among the
    // candidates of a code when a worker is still at it.
    std::string codes;
    for (const Code& code : InputCodes()) codes += testsupport::MatrixRecord(code);
    int parts_sent = 0;
    CheckSplitRun({"six [12,6] codes, 4 ranks", codes, kTarget, 4, false}, parts_sent);
  }
}

}  // namespace
