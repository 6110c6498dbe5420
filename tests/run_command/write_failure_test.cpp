// A full disk: the run ends with its summary and "verdict: failed" naming
// the file that could not be written, never with a verdict or a mass that
// reads as complete.  /dev/full plays the full disk for one file of the
// console program; a tiny tmpfs (root only; skipped elsewhere) the full
// disk under sdcodes run; a folder in the way of the merged list its
// failed write.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/run_command/run_fixture.h"

using namespace sdcodes;
using namespace sdcodes::runtest;

namespace {

namespace fs = std::filesystem;

// A tmpfs of the given size on a new folder, unmounted again at the end.
class SmallFileSystem {
 public:
  SmallFileSystem(const std::string& folder, const char* size) : folder_(folder) {
    fs::create_directories(folder);
    const std::string options = std::string("size=") + size;
    mounted_ = mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallFileSystem() {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }

 private:
  std::string folder_;
  bool mounted_ = false;
};

void ExpectFailedSummaryNaming(const ProgramResult& r, const std::string& file) {
  EXPECT_NE(r.out.find("output file not written completely: " + file + "\nverdict: failed\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("verdict: complete"), std::string::npos);
  EXPECT_EQ(r.out.find("\nfound mass: "), std::string::npos) << "a mass that reads as complete";
}

TEST_F(RunCommandTest, AProgramOnAFullDiskEndsWithVerdictFailed) {
  for (const char* file : {"1M.txt", "1S.txt", "1Mas.txt"}) {
    SCOPED_TRACE(file);
    ScratchDir dir("full-disk");
    fs::copy_file(std::string(SDCODES_SOURCE_DIR) + "/data/4_2", dir / "4_2");
    fs::create_symlink("/dev/full", dir / file);
    const ProgramResult r = RunProgram({kD6, "--input", "4_2", "--target", "12"}, dir.path);
    EXPECT_EQ(r.status, kExitOutputWrite) << r.out;
    ExpectFailedSummaryNaming(r, file);
  }
}

TEST_F(RunCommandTest, ARunOnAFullFileSystemEndsWithVerdictFailed) {
  const std::string disk = *scratch_ / "small-disk";
  const SmallFileSystem small(disk, "96k");
  if (!small.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (not root?)";
  // One interval of all 55 parents: its M file of 731 codes does not fit.
  const ProgramResult r = RunProgram({kSdcodes, "run", "--distance", "6", "--input", "in24",
                                      "--target", "15", "--interval-size", "55", disk + "/run"},
                                     scratch_->path);
  EXPECT_EQ(r.status, kExitIntervalFailed) << r.err;
  EXPECT_EQ(r.out, "verdict: failed\n");
  EXPECT_NE(r.err.find("interval 1 failed (exit status 5)"), std::string::npos) << r.err;
  bool summary_seen = false;
  for (const auto& e : fs::directory_iterator(disk + "/run/work")) {
    if (e.path().extension() == ".lock") continue;
    const std::string console = ReadWhole(e.path() / "console.txt");
    summary_seen = console.find("output file not written completely: ") != std::string::npos &&
                   console.find("verdict: failed\n") != std::string::npos;
  }
  EXPECT_TRUE(summary_seen);
}

TEST_F(RunCommandTest, AMergedListThatCannotBeWrittenEndsWithVerdictFailed) {
  fs::copy(Dir("reference"), Dir("unwritable"), fs::copy_options::recursive);
  for (const char* f : {"/M.txt", "/S.txt", "/Mas.txt", "/merged"}) fs::remove(Dir("unwritable") + f);
  fs::create_directory(Dir("unwritable") + "/M.txt");  // in the way of the rename
  const ProgramResult r = RunProgram(Args("unwritable"), scratch_->path);
  EXPECT_NE(r.status, 0);
  const std::string tail = "\nverdict: failed\n";
  ASSERT_GE(r.out.size(), tail.size()) << r.out;
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail) << r.out;
  // The line before the verdict says which file could not be written.
  const std::size_t failure = r.out.find("merged list not written: ");
  ASSERT_NE(failure, std::string::npos) << r.out;
  const std::string line = r.out.substr(failure, r.out.find('\n', failure) - failure);
  EXPECT_NE(line.find("/unwritable/M.txt\""), std::string::npos) << r.out;
  EXPECT_EQ(failure + line.size() + tail.size(), r.out.size()) << r.out;
  EXPECT_FALSE(fs::exists(Dir("unwritable") + "/merged"));
}

}  // namespace
