// What a run shows while it runs and how many threads its merge takes: the
// progress lines of the running program appear on sdcodes run's standard
// error, named by interval; the final check runs on the CPUs the process may
// use (its affinity mask: taskset, Slurm's --cpus-per-task), or on --jobs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/run_command/run_fixture.h"

using namespace sdcodes;
using namespace sdcodes::runtest;

namespace {

namespace fs = std::filesystem;

// A run of 21 of the parents to length 28: three intervals, a few seconds.
std::vector<std::string> SmallRun(const std::string& scratch, const std::string& rundir) {
  const std::string all = ReadWhole(scratch + "/in24");
  std::size_t cut = 0;
  for (int records = 0; records <= 20; ++records) cut = all.find('?', cut + 1);
  testsupport::WriteWhole(scratch + "/in24-20", all.substr(0, cut));
  return {kSdcodes, "run", "--distance", "6", "--input", "in24-20", "--target", "14",
          "--interval-size", "10", rundir};
}

// The launcher writes a progress line as the programs do, waits until
// sdcodes run has shown it (its standard error is the file .stderr of the
// test's folder), then runs the interval with the console program.
TEST_F(RunCommandTest, TheProgressOfTheRunningIntervalIsShown) {
  const std::string script = *scratch_ / "progress.sh";
  const std::string line = "input codes 3 of 10 done, 7 codes found, about 0:00:09 left";
  testsupport::WriteWhole(
      script, "#!/bin/sh\n"
              "echo 'progress: " + line + "' >&2\n"
              "i=0\n"
              "while [ $i -lt 200 ] && ! grep -q 'of 3: " + line + "' " +
              (*scratch_ / ".stderr") + "; do sleep 0.05; i=$((i+1)); done\n"
              "shift\nexec " + kD6 + " \"$@\"\n");
  fs::permissions(script, fs::perms::owner_all);
  std::vector<std::string> argv = SmallRun(scratch_->path, "progress");
  argv.insert(argv.end() - 1, {"--launcher", script});
  const ProgramResult r = RunProgram(argv, scratch_->path);
  ASSERT_EQ(r.status, kExitCheckPartial) << r.err;
  for (const char* interval : {"interval 1 of 3: ", "interval 3 of 3: "}) {
    EXPECT_NE(r.err.find(std::string("sdcodes run: ") + interval + line + "\n"),
              std::string::npos)
        << r.err;
  }
}

TEST_F(RunCommandTest, TheMergeRunsOnTheUsableCpusOrOnJobs) {
  if (access("/usr/bin/taskset", X_OK) != 0) GTEST_SKIP() << "no taskset";
  const struct {
    const char* name;
    std::vector<std::string> before;  // the command sdcodes run runs under
    std::vector<std::string> jobs;
    const char* threads;
  } cases[] = {
      {"one cpu", {"/usr/bin/taskset", "-c", "0"}, {}, "on 1 thread\n"},
      {"jobs", {"/usr/bin/taskset", "-c", "0"}, {"--jobs", "3"}, "on 3 threads\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> argv = c.before;
    const std::vector<std::string> run = SmallRun(scratch_->path, std::string("jobs-") + c.name[0]);
    argv.insert(argv.end(), run.begin(), run.end());
    argv.insert(argv.end() - 1, c.jobs.begin(), c.jobs.end());
    const ProgramResult r = RunProgram(argv, scratch_->path);
    EXPECT_EQ(r.status, kExitCheckPartial) << r.err;
    EXPECT_NE(r.err.find(std::string("checking the codes of 3 intervals ") + c.threads),
              std::string::npos)
        << r.err;
  }
}

}  // namespace
