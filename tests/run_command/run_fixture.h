// The fixture of the sdcodes run tests: the 55 self-dual codes of length 24
// (made once from the [4,2] code) and one run of them to length 30 that was
// never interrupted (731 codes, mass closed), with the helpers the tests
// share.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "run/exit_status.h"
#include "tests/support/run_program.h"

namespace sdcodes::runtest {

using testsupport::ProgramResult;
using testsupport::ReadWhole;
using testsupport::RunProgram;
using testsupport::ScratchDir;
namespace fs = std::filesystem;

inline const std::string kSdcodes = SDCODES_EXE;
inline const std::string kD6 = SDCODES_D6_EXE;

inline int CountOf(const std::string& text, const std::string& piece) {
  int n = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos;
       at = text.find(piece, at + piece.size())) {
    ++n;
  }
  return n;
}

// The 55 codes of length 24 (made once from the [4,2] code) and one run of
// them to length 30 that was never interrupted: 731 codes, mass closed.
class RunCommandTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new ScratchDir("run-command");
    fs::copy_file(std::string(SDCODES_SOURCE_DIR) + "/data/4_2", *scratch_ / "4_2");
    const ProgramResult made = RunProgram({kD6, "--target", "12"}, scratch_->path);
    ASSERT_EQ(made.status, 0) << made.out;
    fs::copy_file(*scratch_ / "1M.txt", *scratch_ / "in24");
    reference_ = new ProgramResult(RunProgram(Args("reference"), scratch_->path));
  }
  static void TearDownTestSuite() {
    delete reference_;
    delete scratch_;
  }
  static std::vector<std::string> Args(const std::string& rundir, const char* size = "5") {
    return {kSdcodes, "run",   "--distance",      "6",  "--input", "in24",
            "--target", "15",  "--interval-size", size, rundir};
  }
  static std::string Dir(const std::string& rundir) { return *scratch_ / rundir; }
  static inline ScratchDir* scratch_ = nullptr;
  static inline ProgramResult* reference_ = nullptr;
};

inline std::vector<std::string> SortedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

inline std::map<std::string, ino_t> CompleteIntervals(const std::string& rundir) {
  std::map<std::string, ino_t> found;
  for (const auto& e : fs::directory_iterator(rundir + "/intervals")) {
    struct stat st;
    if (stat(e.path().c_str(), &st) == 0) found[e.path().filename().string()] = st.st_ino;
  }
  return found;
}

}  // namespace sdcodes::runtest
