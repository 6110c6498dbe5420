// sdcodes run end to end on the 55 self-dual codes of length 24: killed in
// the middle and run again it gives the same merged list as a run that was
// never interrupted, and reruns nothing that was complete; another plan is
// refused; an interval whose run fails or leaves incomplete files never
// counts as complete.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "run/exit_status.h"
#include "tests/run_command/run_fixture.h"
#include "tests/support/run_program.h"

using namespace sdcodes;
using namespace sdcodes::runtest;

namespace {

using testsupport::ProgramResult;
using testsupport::ReadWhole;
using testsupport::RunProgram;
using testsupport::ScratchDir;
namespace fs = std::filesystem;

TEST_F(RunCommandTest, UninterruptedRunMergesTheWholeClassification) {
  ASSERT_EQ(reference_->status, 0) << reference_->out << reference_->err;
  EXPECT_NE(reference_->out.find("codes: 731\n"), std::string::npos) << reference_->out;
  EXPECT_NE(reference_->out.find("verdict: complete\n"), std::string::npos);
  const std::string m = ReadWhole(Dir("reference") + "/M.txt");
  EXPECT_EQ(CountOf(m, "? 15 30 2 "), 731);
  EXPECT_EQ(CountOf(ReadWhole(Dir("reference") + "/S.txt"), "? "), 731);
  EXPECT_EQ(CompleteIntervals(Dir("reference")).size(), 11u);  // 55 codes, 5 per interval
  // Progress with an estimate while intervals remain.
  EXPECT_NE(reference_->err.find("interval 1 complete, 1 of 11 done, about "), std::string::npos)
      << reference_->err;
}

TEST_F(RunCommandTest, KilledRunResumesWithTheSameListAndRerunsNothingComplete) {
  const std::string rundir = Dir("killed");
  std::vector<std::string> argv = Args("killed");
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(scratch_->path.c_str()) != 0) _exit(126);
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  // Killed once three intervals are complete (polling; no timing decides).
  while (!fs::exists(rundir + "/intervals/3")) std::this_thread::yield();
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  const std::map<std::string, ino_t> before = CompleteIntervals(rundir);
  ASSERT_GE(before.size(), 3u);
  ASSERT_LT(before.size(), 11u) << "the run ended before it could be killed";
  EXPECT_FALSE(fs::exists(rundir + "/M.txt"));

  const ProgramResult again = RunProgram(argv, scratch_->path);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.err.find(std::to_string(before.size()) + " of 11 intervals complete"),
            std::string::npos)
      << again.err;
  for (const auto& [interval, inode] : before) {
    EXPECT_EQ(again.err.find("interval " + interval + " complete,"), std::string::npos)
        << "interval " << interval << " was run again";
    EXPECT_EQ(CompleteIntervals(rundir).at(interval), inode);
  }
  for (const char* f : {"/M.txt", "/S.txt", "/Mas.txt"}) {
    EXPECT_EQ(ReadWhole(rundir + f), ReadWhole(Dir("reference") + f)) << f;
  }
  EXPECT_EQ(again.out, reference_->out);
}

// SIGTERM (a time limit, scancel): the run stops in order with the verdict
// "interrupted" and 128 + 15, and the same command finishes the list.
TEST_F(RunCommandTest, TerminatedRunSaysInterruptedAndResumes) {
  const std::string rundir = Dir("terminated");
  std::vector<std::string> argv = Args("terminated");
  const std::string out = *scratch_ / "terminated.out";
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(scratch_->path.c_str()) != 0) _exit(126);
    freopen(out.c_str(), "w", stdout);
    freopen("/dev/null", "w", stderr);
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  while (!fs::exists(rundir + "/intervals/2")) std::this_thread::yield();
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  EXPECT_EQ(ReadWhole(out), "verdict: interrupted\n");
  const std::size_t complete = CompleteIntervals(rundir).size();
  EXPECT_LT(complete, 11u) << "the run ended before it could be stopped";
  for (const auto& e : fs::directory_iterator(rundir + "/work")) {
    EXPECT_EQ(e.path().extension(), ".lock") << e.path();  // the interval's files are not left
  }
  const ProgramResult again = RunProgram(argv, scratch_->path);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(ReadWhole(rundir + "/M.txt"), ReadWhole(Dir("reference") + "/M.txt"));
}

TEST_F(RunCommandTest, AnotherPlanIsRefused) {
  const std::string plan = ReadWhole(Dir("reference") + "/plan");
  testsupport::WriteWhole(*scratch_ / "in24-changed",
                          ReadWhole(*scratch_ / "in24").substr(0, 200));
  std::vector<std::vector<std::string>> others = {
      Args("reference", "6"),
      {kSdcodes, "run", "--distance", "6", "--input", "in24", "--target", "14",
       "--interval-size", "5", "reference"},
      {kSdcodes, "run", "--distance", "6", "--input", "in24-changed", "--target", "15",
       "--interval-size", "5", "reference"},
  };
  for (const auto& argv : others) {
    const ProgramResult r = RunProgram(argv, scratch_->path);
    EXPECT_EQ(r.status, kExitPlanMismatch) << r.err;
    EXPECT_NE(r.err.find("was planned with another"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(ReadWhole(Dir("reference") + "/plan"), plan);
}

// One interval per call (a job array): only the call that completes the
// last missing interval merges, and the list is the same.
TEST_F(RunCommandTest, OneIntervalPerCallMergesAfterTheLast) {
  std::vector<std::string> plan = Args("array");
  plan.insert(plan.end() - 1, "--plan-only");
  const ProgramResult planned = RunProgram(plan, scratch_->path);
  ASSERT_EQ(planned.status, 0) << planned.err;
  EXPECT_EQ(planned.out, "11\n");
  for (int i : {11, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1}) {
    std::vector<std::string> argv = Args("array");
    argv.insert(argv.end() - 1, {"--interval", std::to_string(i)});
    const ProgramResult r = RunProgram(argv, scratch_->path);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fs::exists(Dir("array") + "/M.txt"), i == 1) << i;
    EXPECT_EQ(r.out.find("verdict: complete") != std::string::npos, i == 1) << i;
  }
  EXPECT_EQ(ReadWhole(Dir("array") + "/M.txt"), ReadWhole(Dir("reference") + "/M.txt"));
  std::vector<std::string> beyond = Args("array");
  beyond.insert(beyond.end() - 1, {"--interval", "12"});
  EXPECT_EQ(RunProgram(beyond, scratch_->path).status, kExitUsage);
}

// The final merge sorts within --memory: with 4 KiB it spills many runs
// to --tmpdir and still writes the reference's files byte for byte.  Where
// no run can be spilled (/proc), the merge fails and says so, and a later
// call with room merges.
TEST_F(RunCommandTest, AMergeWithinATinyMemoryWritesTheSameList) {
  std::vector<std::string> argv = Args("tiny");
  argv.insert(argv.end() - 1, {"--memory", "4K", "--tmpdir", "/proc"});
  const ProgramResult refused = RunProgram(argv, scratch_->path);
  EXPECT_EQ(refused.status, kExitOutputWrite) << refused.out << refused.err;
  EXPECT_NE(refused.out.find("verdict: failed\n"), std::string::npos) << refused.out;
  EXPECT_FALSE(fs::exists(Dir("tiny") + "/M.txt"));

  const std::string spill = Dir("spill");
  fs::create_directories(spill);
  argv.back() = "tiny";
  *(argv.end() - 2) = spill;
  const ProgramResult r = RunProgram(argv, scratch_->path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("verdict: complete\n"), std::string::npos) << r.out;
  for (const char* f : {"/M.txt", "/S.txt", "/Mas.txt"})
    EXPECT_EQ(ReadWhole(Dir("tiny") + f), ReadWhole(Dir("reference") + f)) << f;
}

// Distance 4: the _d4 files, the merged list equals one console run over
// all records, and the weight-4 sum closes against M4(28): complete.
TEST_F(RunCommandTest, DistanceFourMergesTheCodesOfMinimumDistanceFour) {
  const ProgramResult r = RunProgram(
      {kSdcodes, "run", "--distance", "4", "--input", "in24", "--interval-size", "20", "d4"},
      scratch_->path);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("codes: 155\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("against M4(28)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("verdict: complete\n"), std::string::npos) << r.out;
  ScratchDir whole("run-d4");
  fs::copy_file(*scratch_ / "in24", whole / "in24");
  const ProgramResult one = RunProgram(
      {std::string(fs::path(kD6).parent_path() / "sdcodes-interactive-d4"), "--input", "in24"},
      whole.path);
  ASSERT_EQ(one.status, 0);
  // The merged list is in the order of the classes; the same records.
  EXPECT_EQ(SortedLines(ReadWhole(Dir("d4") + "/S.txt")),
            SortedLines(ReadWhole(whole / "1S_d4.txt")));
}

// The merged list is checked again from the codes: an interval whose file
// was damaged after its run (a wrong group order), or that repeats codes of
// another interval, makes the whole list invalid and nothing is merged.
TEST_F(RunCommandTest, ADamagedIntervalMakesTheListInvalid) {
  for (const char* damage : {"order", "duplicate"}) {
    SCOPED_TRACE(damage);
    const std::string name = std::string("damaged-") + damage;
    fs::copy(Dir("reference"), Dir(name), fs::copy_options::recursive);
    for (const char* f : {"/M.txt", "/S.txt", "/Mas.txt"}) fs::remove(Dir(name) + f);
    const std::string m2 = Dir(name) + "/intervals/2/2M.txt";
    std::string text = ReadWhole(m2);
    if (std::string(damage) == "order") {
      // The last digit of the first header's |Aut|.
      char& digit = text[text.find('\n') - 1];
      digit = digit == '2' ? '4' : '2';
    } else {
      const std::string m1 = ReadWhole(Dir(name) + "/intervals/1/1M.txt");
      text = m1.substr(0, m1.find("END ")) + text;
    }
    testsupport::WriteWhole(m2, text);
    const ProgramResult r = RunProgram(Args(name), scratch_->path);
    EXPECT_EQ(r.status, kExitCheckInvalid) << r.out << r.err;
    EXPECT_NE(r.out.find("verdict: invalid\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("verdict: complete"), std::string::npos);
  }
}

// The children of a part of the parents are a part of the classification:
// the verdict says so, with its own exit status.
TEST_F(RunCommandTest, PartOfTheInputGivesAPartialVerdict) {
  const std::string all = ReadWhole(*scratch_ / "in24");
  std::size_t cut = 0;
  for (int records = 0; records <= 20; ++records) cut = all.find('?', cut + 1);
  testsupport::WriteWhole(*scratch_ / "in24-part", all.substr(0, cut));
  const ProgramResult r = RunProgram({kSdcodes, "run", "--distance", "6", "--input", "in24-part",
                                      "--target", "14", "--interval-size", "10", "part"},
                                     scratch_->path);
  EXPECT_EQ(r.status, kExitCheckPartial) << r.err;
  EXPECT_NE(r.out.find("verdict: partial\n"), std::string::npos) << r.out;
  EXPECT_LT(CountOf(ReadWhole(Dir("part") + "/S.txt"), "? "), 261);
}

#ifdef SDCODES_MPIEXEC
// Every interval one MPI run under the launcher: the same codes (in another
// order: the workers take the matrices as they come), the same sums.
TEST_F(RunCommandTest, MpiLauncherGivesTheSameClassification) {
  std::string launcher = SDCODES_MPIEXEC;
  const ProgramResult version = RunProgram({launcher, "--version"}, scratch_->path);
  if (version.out.find("Open MPI") != std::string::npos ||
      version.out.find("OpenRTE") != std::string::npos) {
    launcher += " --oversubscribe";
    if (geteuid() == 0) launcher += " --allow-run-as-root";
  }
  launcher += " -np 3";
  const auto args = [](const std::string& rundir) {
    return std::vector<std::string>{kSdcodes, "run", "--distance", "6", "--input", "in24",
                                    "--target", "14", "--interval-size", "20", rundir};
  };
  const ProgramResult console = RunProgram(args("console14"), scratch_->path);
  ASSERT_EQ(console.status, 0) << console.err;
  std::vector<std::string> argv = args("mpi14");
  argv.insert(argv.end() - 1, {"--launcher", launcher});
  const ProgramResult mpi = RunProgram(argv, scratch_->path);
  ASSERT_EQ(mpi.status, 0) << mpi.err;
  EXPECT_NE(mpi.out.find("codes: 261\nsum2: "), std::string::npos) << mpi.out;
  EXPECT_NE(mpi.out.find("verdict: complete\n"), std::string::npos) << mpi.out;
  // The merged list depends on the classes alone: the same bytes.
  for (const char* f : {"/M.txt", "/S.txt", "/Mas.txt"}) {
    EXPECT_EQ(ReadWhole(Dir("mpi14") + f), ReadWhole(Dir("console14") + f)) << f;
  }
  EXPECT_TRUE(fs::exists(Dir("mpi14") + "/intervals/3/cpu2_i3M.txt"));
}
#endif

}  // namespace
