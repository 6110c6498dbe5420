// The MPI programs take the console programs' flags in place of the
// configuration file: the same run gives the same files, byte for byte
// (one worker, so that the distribution of the matrices is fixed); only
// rank 0 answers --help and --version; a bad value ends every rank with a
// non-zero status before any file is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/mpi/mpi_harness.h"
#include "tests/support/run_program.h"

using namespace sdcodes;

namespace {

namespace fs = std::filesystem;
using mpitest::LauncherPrefix;
using mpitest::ReadText;

// status is the exit code of the launcher, or -1 when it did not end by a normal exit; output
// holds standard output and standard error of all ranks merged.
struct Launch {
  int status;
  std::string output;
};

// Relative names in args resolve against dir, because the shell changes there first. args goes in
// unquoted so that the shell splits it into words; dir and program stand in single quotes and must
// not contain one.
Launch RunWithArgs(const std::string& dir, int ranks, const std::string& program,
                   const std::string& args) {
  const std::string out = dir + "/mpirun.out";
  // Standard input is /dev/null, so a rank that waits for a key meets the end of file instead of
  // hanging. The order of the redirections matters: 2>&1 comes last, so that errors follow the
  // output into the file.
  const std::string command = "cd '" + dir + "' && " + LauncherPrefix() + " -np " +
                              std::to_string(ranks) + " '" + program + "' " + args +
                              " < /dev/null > '" + out + "' 2>&1";
  // std::system returns a wait status, not an exit code. A run ended by a signal becomes -1, which
  // can never pass for success.
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(out)};
}

// Counts occurrences that do not overlap: "aa" is found twice in "aaaa". piece must not be empty,
// since the search would then never move on.
int CountOf(const std::string& text, const std::string& piece) {
  int n = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos;
       at = text.find(piece, at + piece.size())) {
    ++n;
  }
  return n;
}

// The 7 codes of length 16, from the [4,2] code.
std::string MakeInput(const testsupport::ScratchDir& dir) {
  fs::copy_file(std::string(SDCODES_SOURCE_DIR) + "/data/4_2", dir / "4_2");
  const testsupport::ProgramResult r =
      testsupport::RunProgram({SDCODES_D6_EXE, "--target", "8"}, dir.path);
  // The empty name stands for failure; callers assert on it before they start a run that needs the
  // file.
  if (r.status != 0) return "";
  fs::rename(dir / "1M.txt", dir / "in16");
  return dir / "in16";
}

// config and flags must express the same settings in their two forms, and interval must repeat the
// interval they select, because the names of the files to compare are built from it.
struct SameRunCase {
  const char* program;
  const char* config;  // menuMPI4 / menuMPI6 after the directory and file lines
  const char* flags;
  const char* suffix;
  int interval;
};

TEST(MpiFlags, FlagsWriteTheSameFilesAsTheConfigurationFile) {
  testsupport::ScratchDir input_dir("mpi-flags-input");
  const std::string input = MakeInput(input_dir);
  ASSERT_FALSE(input.empty());
  // With the 7 input codes, size 3 and interval 2 select records 4 to 6, while size 2 and interval
  // 4 leave just record 7, a last interval that is not full. The second case gives the target
  // alone and expects interval 1. The distance-4 case has no target line.
  const std::vector<SameRunCase> cases = {
      {SDCODES_MPI_D6, "10\n3\n2\n0\n",
       "--target 10 --interval-size 3 --interval 2 --print no", ".txt", 2},
      {SDCODES_MPI_D6, "9\n", "--target 9", ".txt", 1},
      {SDCODES_MPI_D4, "2\n4\n1\n", "--interval-size 2 --interval 4 --print yes", "_d4.txt", 4},
  };
  for (const SameRunCase& c : cases) {
    SCOPED_TRACE(c.flags);
    // A new directory for each case, so that files left by an earlier case cannot satisfy the
    // comparison.
    testsupport::ScratchDir work("mpi-flags");
    fs::create_directories(work / "config");
    fs::create_directories(work / "flags/out");
    fs::copy_file(input, work / "config/in16");
    fs::copy_file(input, work / "flags/in16");
    // The suffix tells the two programs apart, and with them the name of the configuration file.
    // The std::string makes this a comparison of text, not of pointers.
    const std::string config_name = std::string(c.suffix) == ".txt" ? "menuMPI6" : "menuMPI4";
    testsupport::WriteWhole(work / ("config/" + config_name), std::string("./\nin16\n") + c.config);
    // No arguments here: the settings come from the menu file in the working directory. Two ranks
    // are the master and one worker.
    const Launch by_file = RunWithArgs(work / "config", 2, c.program, "");
    ASSERT_EQ(by_file.status, 0) << by_file.output;
    const Launch by_flags =
        RunWithArgs(work / "flags", 2, c.program, std::string("--input in16 --dir out ") + c.flags);
    ASSERT_EQ(by_flags.status, 0) << by_flags.output;
    const std::string i = std::to_string(c.interval);
    for (int rank = 0; rank < 2; ++rank) {
      for (const char* kind : {"M", "S", "R", "Mas"}) {
        const std::string name = "cpu" + std::to_string(rank) + "_i" + i + kind + c.suffix;
        // Without this check the comparison below could rest on a file that neither run wrote. An
        // example of a name is cpu1_i2M.txt.
        ASSERT_TRUE(fs::exists(work / ("config/" + name))) << name;
        EXPECT_EQ(ReadText(work / ("flags/out/" + name)), ReadText(work / ("config/" + name)))
            << name;
      }
      // The logs differ only in how the input was named (and in the elapsed
      // time of the master's summary).
      const std::string log = "cpu" + std::to_string(rank) + "_my_console.txt";
      // Removes the whole line with its line feed. With the match at 10 and the next line feed at
      // 30, 20 characters from 11 on go. If no line feed follows, the count becomes huge and erase
      // stops at the end of the text. A log without such a line comes back unchanged.
      auto without_time = [](std::string text) {
        const std::size_t t = text.find("\nelapsed time: ");
        if (t != std::string::npos) text.erase(t + 1, text.find('\n', t + 1) - t);
        return text;
      };
      std::string from_file = without_time(ReadText(work / ("config/" + log)));
      const std::string from_flags = without_time(ReadText(work / ("flags/out/" + log)));
      const std::size_t at = from_file.find("Input file: ./in16\n");
      // 19 is the length of the text searched for, line feed included: 12 for the label, 6 for
      // ./in16 and 1 for the line feed.
      if (at != std::string::npos) from_file.replace(at, 19, "Input file: in16\n");
      EXPECT_EQ(from_flags, from_file) << log;
    }
    // --dir must move the logs too, not just the result files.
    EXPECT_FALSE(fs::exists(work / "flags/cpu0_my_console.txt"));
  }
}

// The S records (weight counts and |Aut|) of the files, sorted.
std::vector<std::string> SortedRecords(const std::vector<std::string>& files) {
  std::vector<std::string> records;
  for (const std::string& f : files) {
    std::istringstream lines(ReadText(f));
    std::string line;
    while (std::getline(lines, line))
      if (!line.empty() && line[0] == '?') records.push_back(line);
  }
  // The order of records depends on which worker got which code, so both sides are sorted.
  // Duplicates stay, so a code written by both workers would still show as a difference.
  std::sort(records.begin(), records.end());
  return records;
}

// Every worker applies --min-distance to the codes it is given: two workers
// write together the codes of the console program with the same filter,
// and the master's summary calls the run filtered.
TEST(MpiFlags, EveryRankAppliesTheMinimumDistance) {
  testsupport::ScratchDir work("mpi-flags-distance");
  const std::string input = MakeInput(work);
  ASSERT_FALSE(input.empty());
  fs::create_directories(work / "mpi");
  fs::create_directories(work / "console");
  // The leading blank separates these flags from the directory name put before them. Size 7 takes
  // all 7 codes into interval 1, hence the i1 in the file names below.
  const std::string flags = " --input in16 --target 13 --min-distance 6 --interval-size 7";
  const Launch run = RunWithArgs(work.path, 3, SDCODES_MPI_D6, "--dir mpi" + flags);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("\nverdict: filtered\n"), std::string::npos) << run.output;
  const testsupport::ProgramResult console = testsupport::RunProgram(
      {SDCODES_D6_EXE, "--input", "in16", "--target", "13", "--min-distance", "6",
       "--interval-size", "7", "--dir", "console"},
      work.path);
  ASSERT_EQ(console.status, 0) << console.out << console.err;
  const std::vector<std::string> expected = SortedRecords({work / "console/1S.txt"});
  // Guards against a filter that drops everything, where two empty lists would compare equal.
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(SortedRecords({work / "mpi/cpu1_i1S.txt", work / "mpi/cpu2_i1S.txt"}), expected);
}

TEST(MpiFlags, HelpAndVersionOnRankZeroOnlyAndBadValuesStopEveryRank) {
  testsupport::ScratchDir work("mpi-flags-help");
  const Launch help = RunWithArgs(work.path, 3, SDCODES_MPI_D6, "--help");
  EXPECT_EQ(help.status, 0) << help.output;
  // The output of three ranks is merged, so a count of one shows that a single rank answered.
  EXPECT_EQ(CountOf(help.output, "Usage:"), 1) << help.output;
  EXPECT_NE(help.output.find("--interval-size"), std::string::npos);
  EXPECT_EQ(help.output.find("Hello from"), std::string::npos);
  const Launch version = RunWithArgs(work.path, 3, SDCODES_MPI_D4, "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(CountOf(version.output, "sdcodes-mpi-d4 "), 1) << version.output;

  // The last two entries are well-formed numbers refused as a pair; the test above runs with
  // target 13 and distance 6.
  for (const char* bad : {"--interval-size ten", "--print maybe", "--target 3 --bogus",
                          "--target 9 --min-distance 5", "--target 20 --min-distance 4"}) {
    SCOPED_TRACE(bad);
    const Launch r = RunWithArgs(work.path, 2, SDCODES_MPI_D6, std::string("--input x ") + bad);
    EXPECT_NE(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("Hello from"), std::string::npos) << r.output;
  }
  const Launch size = RunWithArgs(work.path, 2, SDCODES_MPI_D6, "--interval-size ten");
  EXPECT_EQ(CountOf(size.output, "Proces0: SIZE OF INTERVAL is not valid! \n"), 1) << size.output;
  // RunWithArgs leaves its own mpirun.out here and overwrites it on each launch, so one entry is
  // the most a refused run may leave.
  EXPECT_TRUE(fs::is_empty(work.path) ||
              (fs::exists(work / "mpirun.out") &&
               std::distance(fs::directory_iterator(work.path), fs::directory_iterator()) == 1));
}

}  // namespace
