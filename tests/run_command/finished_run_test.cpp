// A RUNDIR whose merge is current: every call (a whole run, or any task of
// a job array submitted again) ends at once with one line, and leaves the
// merged list as it was.  Any change since the merge (the list removed, an
// interval run again, the record of the merge gone) merges again.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/run_command/run_fixture.h"

using namespace sdcodes;
using namespace sdcodes::runtest;

namespace {

namespace fs = std::filesystem;

// What tells a file that was rewritten from one left alone: its inode (the
// durable writer renames a new file into place) and its modification time.
struct FileStamp {
  ino_t inode = 0;
  long long mtime_ns = 0;
  bool operator==(const FileStamp&) const = default;
};

std::map<std::string, FileStamp> Stamps(const std::string& rundir) {
  std::map<std::string, FileStamp> stamps;
  for (const char* f : {"M.txt", "S.txt", "Mas.txt", "merged", "plan", "input"}) {
    struct stat st {};
    if (stat((rundir + "/" + f).c_str(), &st) != 0) continue;
    stamps[f] = {st.st_ino, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
  }
  return stamps;
}

TEST_F(RunCommandTest, AFinishedRunEndsAtOnceWithoutTouchingItsList) {
  ASSERT_EQ(reference_->status, 0) << reference_->err;
  const std::string rundir = Dir("reference");
  std::map<std::string, FileStamp> before = Stamps(rundir);
  ASSERT_EQ(before.size(), 6u);
  const struct {
    const char* call;
    std::vector<std::string> extra;
    bool input_touched;  // the same input with a new time: read in full again
  } calls[] = {
      {"the whole run", {}, false},
      {"an array task", {"--interval", "3"}, false},
      {"the input touched", {}, true},
      {"after the touch", {}, false},
  };
  for (const auto& c : calls) {
    SCOPED_TRACE(c.call);
    if (c.input_touched) {
      ASSERT_EQ(utimensat(AT_FDCWD, (*scratch_ / "in24").c_str(), nullptr, 0), 0);
    }
    std::vector<std::string> argv = Args("reference");
    argv.insert(argv.end() - 1, c.extra.begin(), c.extra.end());
    const ProgramResult r = RunProgram(argv, scratch_->path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("verdict: complete (merged already: 731 codes", 0), 0u) << r.out;
    EXPECT_EQ(CountOf(r.out, "\n"), 1) << r.out;
    EXPECT_EQ(r.err, "");
    std::map<std::string, FileStamp> after = Stamps(rundir);
    if (c.input_touched) {
      // The record of the merge learnt the input's new time; nothing else moved.
      after.erase("merged");
      before.erase("merged");
      EXPECT_EQ(after, before);
      before = Stamps(rundir);
    } else {
      EXPECT_EQ(after, before);
    }
  }
  // Another plan is still refused at once.
  const ProgramResult other = RunProgram(Args("reference", "6"), scratch_->path);
  EXPECT_EQ(other.status, kExitPlanMismatch) << other.err;
  EXPECT_EQ(Stamps(rundir), before);
}

TEST_F(RunCommandTest, AChangeSinceTheMergeMergesAgain) {
  const struct {
    const char* change;
    const char* removed;  // relative to RUNDIR
  } changes[] = {
      {"the merged list removed", "M.txt"},
      {"an interval removed and run again", "intervals/3"},
      {"the record of the merge removed", "merged"},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.change);
    const std::string name = std::string("changed-") + c.removed[0];
    fs::copy(Dir("reference"), Dir(name), fs::copy_options::recursive);
    // A copy is not the folder the merge recorded: merged again, recorded.
    const ProgramResult copied = RunProgram(Args(name), scratch_->path);
    ASSERT_EQ(copied.status, 0) << copied.err;
    EXPECT_EQ(copied.out, reference_->out);
    fs::remove_all(Dir(name) + "/" + c.removed);
    const ProgramResult again = RunProgram(Args(name), scratch_->path);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, reference_->out);
    for (const char* f : {"/M.txt", "/S.txt", "/Mas.txt"}) {
      EXPECT_EQ(ReadWhole(Dir(name) + f), ReadWhole(Dir("reference") + f)) << f;
    }
    const ProgramResult third = RunProgram(Args(name), scratch_->path);
    EXPECT_EQ(third.out.rfind("verdict: complete (merged already", 0), 0u) << third.out;
  }
}

}  // namespace
