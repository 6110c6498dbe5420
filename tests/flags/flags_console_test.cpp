// The console programs run one interval from their flags exactly as Start
// does after the same menu choices: the same files, byte for byte; bad
// values get the menu's messages and a non-zero status before any file is
// written; the run never waits for a key.
#include <gtest/gtest.h>

#include <filesystem>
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

const std::string kD4 = SDCODES_D4_EXE;
const std::string kD6 = SDCODES_D6_EXE;

// The 7 self-dual codes of length 16 (dimension 8), made once by the
// distance-6 program from the [4,2] code: the input of every case below.
class FlagsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    source_ = new ScratchDir("flags-input");
    fs::copy_file(std::string(SDCODES_SOURCE_DIR) + "/data/4_2", *source_ / "4_2");
    const ProgramResult r = RunProgram({kD6}, source_->path, "3\n8\n1\n\n\n");
    ASSERT_EQ(r.status, 0) << r.out;
    fs::copy_file(*source_ / "1M.txt", *source_ / "in16");
  }
  static void TearDownTestSuite() {
    delete source_;
    source_ = nullptr;
  }
  static std::string Input() { return *source_ / "in16"; }
  static ScratchDir* source_;
};
ScratchDir* FlagsTest::source_ = nullptr;

std::vector<std::string> RunFiles(const std::string& exe, int interval) {
  const std::string i = std::to_string(interval);
  const std::string suffix = exe == kD4 ? "_d4.txt" : ".txt";
  return {i + "M" + suffix, i + "S" + suffix, i + "R" + suffix, i + "Mas" + suffix, "rr.2"};
}

struct SameRunCase {
  const char* name;
  bool d4;
  const char* menu_keys;  // typed into the menu, ending with Start
  std::vector<std::string> flags;
  int interval;
  bool matrices;          // the M file holds code records
};

TEST_F(FlagsTest, FlagsWriteTheSameFilesAsTheMenu) {
  const std::vector<SameRunCase> cases = {
      {"d6 target 9, defaults", false, "2\nin16\n3\n9\n1\n\n\n", {"--target", "9"}, 1, true},
      {"d6 target 10, size 3, interval 2, no matrices", false,
       "2\nin16\n3\n10\n4\n3\n5\n2\n6\n1\n\n\n",
       {"--target", "10", "--interval-size", "3", "--interval", "2", "--print", "no"}, 2, false},
      {"d4 size 3, interval 3", true, "2\nin16\n3\n3\n4\n3\n1\n\n\n",
       {"--interval-size", "3", "--interval", "3", "--print", "yes"}, 3, true},
      {"d4 no matrices", true, "2\nin16\n5\n1\n\n\n", {"--print", "no"}, 1, false},
  };
  for (const SameRunCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string exe = c.d4 ? kD4 : kD6;
    ScratchDir work("flags-same");
    fs::create_directories(work / "menu");
    fs::create_directories(work / "flags");
    fs::copy_file(Input(), work / "menu/in16");
    fs::copy_file(Input(), work / "in16");
    const ProgramResult menu = RunProgram({exe}, work / "menu", c.menu_keys);
    ASSERT_EQ(menu.status, 0) << menu.out;
    // Input named relative to the working directory, files in another one.
    std::vector<std::string> argv = {exe, "--input", "in16", "--dir", "flags"};
    argv.insert(argv.end(), c.flags.begin(), c.flags.end());
    const ProgramResult flags = RunProgram(argv, work.path);
    ASSERT_EQ(flags.status, 0) << flags.out << flags.err;
    EXPECT_EQ(flags.out.find("Press"), std::string::npos);
    for (const std::string& f : RunFiles(exe, c.interval)) {
      ASSERT_TRUE(fs::exists(work / ("menu/" + f))) << f;
      EXPECT_EQ(ReadWhole(work / ("flags/" + f)), ReadWhole(work / ("menu/" + f))) << f;
    }
    const std::string m = ReadWhole(work / ("flags/" + RunFiles(exe, c.interval)[0]));
    EXPECT_EQ(m.find("? ") != std::string::npos, c.matrices) << m;
    EXPECT_FALSE(fs::exists(work / "rr.2"));  // nothing in the working directory
  }
}

struct RefusedCase {
  bool d4;
  std::vector<std::string> flags;
  std::string message;  // standard output, exactly: the menu's message
  int status;
};

TEST_F(FlagsTest, BadValuesGetTheMenusMessagesAndNoRun) {
  const std::string bad_value = "\nERROR: ENTER CORRECT VALUE!\n";
  const std::string bad_size = "\nERROR: ENTER CORRECT VALUE!\nThe size must be between 1 and 7\n";
  const std::vector<RefusedCase> cases = {
      {false, {"--interval-size", "0"}, bad_size, kExitUsage},
      {false, {"--interval-size", "8"}, bad_size, kExitUsage},
      {true, {"--interval-size", "-2"}, bad_size, kExitUsage},
      {false, {"--interval-size", "3x"}, bad_value, kExitUsage},
      {false, {"--interval-size", "2", "--interval", "5"}, bad_value, kExitUsage},
      {true, {"--interval", "2"}, bad_value, kExitUsage},  // 7 matrices, size 1000
      {false, {"--interval", "0"}, bad_value, kExitUsage},
      {false, {"--target", "8"}, bad_value, kExitUsage},   // the file's own dimension
      {false, {"--target", "22"}, bad_value, kExitUsage},
      {false, {"--target", "nine"}, bad_value, kExitUsage},
      {false, {"--input", "missing"}, "\nERROR: FILE NOT FOUND\n", kExitInputUnreadable},
      {false, {"--input", ""}, "\nERROR: Empty string!!\n", kExitUsage},
      {false, {"--input", "bad"}, "\t   ERROR: INCORRECT FORMAT IN FILE\n\n", kExitBadInput},
      {true, {"--input", "bad"}, "\t   ERROR: INCORRECT FORMAT IN FILE\n\n", kExitBadInput},
      {false, {"--print", "maybe"}, "", kExitUsage},
      {true, {"--target", "10"}, "", kExitUsage},  // no target item at distance 4
      {false, {"--frobnicate"}, "", kExitUsage},
      {false, {"--dir", "no/such/folder"}, "", kExitOutputCreate},
      // The minimum distance: even, 2 .. 8 for targets up to 15, from 6 at
      // target 20 (whose last step keeps class-6 candidates only).
      {false, {"--target", "9", "--min-distance", "5"}, "", kExitUsage},
      {false, {"--target", "9", "--min-distance", "0"}, "", kExitUsage},
      {false, {"--target", "9", "--min-distance", "10"}, "", kExitUsage},
      {false, {"--target", "16", "--min-distance", "12"}, "", kExitUsage},
      {false, {"--target", "20", "--min-distance", "4"}, "", kExitUsage},
      {false, {"--min-distance", "six"}, "", kExitUsage},
      {true, {"--min-distance", "4"}, "", kExitUsage},  // distance 6 only
  };
  for (const RefusedCase& c : cases) {
    std::string shown;
    for (const std::string& f : c.flags) shown += f + " ";
    SCOPED_TRACE((c.d4 ? "d4 " : "d6 ") + shown);
    ScratchDir work("flags-bad");
    fs::copy_file(Input(), work / "in16");
    testsupport::WriteWhole(work / "bad", "? x 4\n1010\n0101\n");
    std::vector<std::string> argv = {c.d4 ? kD4 : kD6};
    if (c.flags[0] != "--input") argv.insert(argv.end(), {"--input", "in16"});
    argv.insert(argv.end(), c.flags.begin(), c.flags.end());
    const ProgramResult r = RunProgram(argv, work.path);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_EQ(r.out, c.message);
    EXPECT_FALSE(r.err.empty());  // and a line that names the flag or the file
    EXPECT_FALSE(fs::exists(work / "rr.2"));
  }
}

TEST_F(FlagsTest, InputThatIsAnOutputOfTheRunIsRefused) {
  ScratchDir work("flags-self");
  fs::copy_file(Input(), work / "1M.txt");
  const std::string before = ReadWhole(work / "1M.txt");
  const ProgramResult r = RunProgram({kD6, "--input", "1M.txt", "--target", "9"}, work.path);
  EXPECT_EQ(r.status, kExitInputIsOutput) << r.out << r.err;
  EXPECT_EQ(ReadWhole(work / "1M.txt"), before);
}

TEST_F(FlagsTest, HelpVersionAndNoKeyWait) {
  for (const std::string& exe : {kD4, kD6}) {
    SCOPED_TRACE(exe);
    ScratchDir work("flags-help");
    const ProgramResult help = RunProgram({exe, "--help"}, work.path, "", true, 60);
    EXPECT_EQ(help.status, 0);
    for (const char* flag : {"--input", "--interval-size", "--interval", "--print", "--dir"}) {
      EXPECT_NE(help.out.find(flag), std::string::npos) << flag;
    }
    EXPECT_EQ(help.out.find("--target") != std::string::npos, exe == kD6);
    EXPECT_EQ(help.out.find("--min-distance") != std::string::npos, exe == kD6);
    const ProgramResult version = RunProgram({exe, "--version"}, work.path);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind(fs::path(exe).filename().string() + " ", 0), 0u) << version.out;
    // Standard input stays open and silent: a run that waited for its two
    // end-of-run keys would be stopped by the time limit.
    fs::copy_file(Input(), work / "in16");
    std::vector<std::string> argv = {exe, "--input", "in16", "--interval-size", "1"};
    if (exe == kD6) argv.insert(argv.end(), {"--target", "9"});
    const ProgramResult run = RunProgram(argv, work.path, "", true, 60);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(fs::exists(work / "rr.2"));
  }
}

}  // namespace
