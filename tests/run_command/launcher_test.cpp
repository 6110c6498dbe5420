// The command of the intervals failing: an interval counts as complete only
// when its run ended with status 0 and left whole files, and a command that
// fails before its program starts (a broken launcher) stops the run after
// two intervals in a row instead of failing every interval the same way.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/run_command/run_fixture.h"

using namespace sdcodes;
using namespace sdcodes::runtest;

namespace {

namespace fs = std::filesystem;

std::string Script(const std::string& path, const std::string& body) {
  testsupport::WriteWhole(path, "#!/bin/sh\n" + body);
  fs::permissions(path, fs::perms::owner_all);
  return path;
}

// The attempts left in work/, by interval (the folders "I.PID").
std::vector<std::string> Attempts(const std::string& rundir) {
  std::vector<std::string> intervals;
  for (const auto& e : fs::directory_iterator(rundir + "/work")) {
    const std::string name = e.path().filename().string();
    if (e.path().extension() != ".lock") intervals.push_back(name.substr(0, name.find('.')));
  }
  std::sort(intervals.begin(), intervals.end());
  return intervals;
}

// "false" fails, "true" succeeds without writing anything, the script
// fails with a message as srun outside an allocation would.
TEST_F(RunCommandTest, FailedOrIncompleteIntervalsNeverCountAsComplete) {
  const std::string refusing =
      Script(*scratch_ / "refusing.sh", "echo 'launcher: no allocation here' >&2\nexit 3\n");
  const struct {
    const char* name;
    std::string launcher;
    int status;
    const char* message;
  } launchers[] = {
      {"false", "false", 1, ""},
      {"true", "true", 0, ""},
      {"refusing", refusing, 3, "launcher: no allocation here"},
  };
  for (const auto& l : launchers) {
    SCOPED_TRACE(l.name);
    const std::string name = std::string("failing-") + l.name;
    std::vector<std::string> argv = Args(name);
    argv.insert(argv.end() - 1, {"--launcher", l.launcher});
    const ProgramResult r = RunProgram(argv, scratch_->path);
    EXPECT_EQ(r.status, kExitIntervalFailed) << r.err;
    EXPECT_EQ(r.out, "verdict: failed\n");
    EXPECT_TRUE(CompleteIntervals(Dir(name)).empty());
    EXPECT_FALSE(fs::exists(Dir(name) + "/M.txt"));
    // Stopped after two intervals, with the command's status and message.
    EXPECT_EQ(Attempts(Dir(name)), (std::vector<std::string>{"1", "2"}));
    EXPECT_NE(r.err.find("failed at start 2 times in a row (exit status " +
                         std::to_string(l.status) + ")"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(l.message), std::string::npos) << r.err;
    // The same RUNDIR then runs normally: the failures left nothing behind.
    const ProgramResult fixed = RunProgram(Args(name), scratch_->path);
    ASSERT_EQ(fixed.status, 0) << fixed.err;
    EXPECT_EQ(ReadWhole(Dir(name) + "/M.txt"), ReadWhole(Dir("reference") + "/M.txt"));
  }
}

// A command that fails at start once (a node that was not ready) does not
// stop the run: only that interval is left for the next call.
TEST_F(RunCommandTest, ACommandFailingOnceDoesNotStopTheRun) {
  const std::string mark = *scratch_ / "failed-once";
  const std::string launcher =
      Script(*scratch_ / "once.sh", "if [ ! -e " + mark + " ]; then touch " + mark +
                                        "; echo 'not ready' >&2; exit 1; fi\n"
                                        "shift\nexec " + kD6 + " \"$@\"\n");
  std::vector<std::string> argv = Args("once");
  argv.insert(argv.end() - 1, {"--launcher", launcher});
  const ProgramResult r = RunProgram(argv, scratch_->path);
  EXPECT_EQ(r.status, kExitIntervalFailed) << r.err;
  EXPECT_EQ(r.err.find("in a row"), std::string::npos) << r.err;
  EXPECT_EQ(CompleteIntervals(Dir("once")).size(), 10u) << r.err;
  const ProgramResult fixed = RunProgram(argv, scratch_->path);
  ASSERT_EQ(fixed.status, 0) << fixed.err;
  EXPECT_EQ(ReadWhole(Dir("once") + "/M.txt"), ReadWhole(Dir("reference") + "/M.txt"));
}

}  // namespace
