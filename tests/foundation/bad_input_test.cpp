// Bad input against both console programs, through their menus: the
// message, the exit status, that no output record is ever anything but a
// self-dual code (checked independently of the product), and that no
// existing file is changed when a run is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/foundation/util.h"
#include "tests/support/bad_inputs.h"

using namespace sdcodes;

using foundation::ReadFile;
using foundation::WriteFile;

namespace {

struct Result {
  std::string out;
  std::string err;
  int status;
};

struct Program {
  const char* path;
  bool distance6;
  std::string suffix;  // of the output file names
};

const Program kD4{SDCODES_D4_EXE, false, "_d4.txt"};
const Program kD6{SDCODES_D6_EXE, true, ".txt"};

// Runs the program in the current directory; a hang fails the test.
Result RunMenu(const Program& p, const std::string& input) {
  WriteFile("stdin.txt", input);
  const std::string command = std::string("timeout -k 5 60 '") + p.path +
                              "' < stdin.txt > stdout.txt 2> stderr.txt";
  const int raw = std::system(command.c_str());
  return {ReadFile("stdout.txt"), ReadFile("stderr.txt"), WIFEXITED(raw) ? WEXITSTATUS(raw) : -1};
}

// Item 2 with the name, (distance 6) item 3 with the target, Start and the
// two key presses at the end.
std::string StartScript(const Program& p, const std::string& name, int target) {
  std::string script = "2\n" + name + "\n";
  if (p.distance6) script += "3\n" + std::to_string(target) + "\n";
  return script + "1\n\n\n";
}

std::string MFile(const Program& p) { return "1M" + p.suffix; }

bool AnyOutputFile() {
  for (const auto& e : std::filesystem::directory_iterator(".")) {
    const std::string name = e.path().filename().string();
    if (name == "rr.2" || (name[0] == '1' && name.find(".txt") != std::string::npos)) return true;
  }
  return false;
}

TEST(BadInput, EveryFileOfTheTableInBothConsolePrograms) {
  for (const Program& p : {kD4, kD6}) {
    for (const testsupport::BadInputCase& c : testsupport::BadInputCases()) {
      SCOPED_TRACE(std::string(p.path) + ": " + c.name);
      foundation::EnterTempDir();
      WriteFile("in", c.file);
      const Result r = RunMenu(p, StartScript(p, "in", c.dimension + 2));
      EXPECT_EQ(r.status, 0) << r.out;
      if (!c.note.empty()) {
        EXPECT_NE(r.err.find(c.note), std::string::npos) << r.err;
      }
      // No flood: at most ten records are named one by one.
      EXPECT_LE(foundation::CountOf(r.err, "Record "), 10) << r.err;
      if (c.dimension == 0) {
        EXPECT_NE(r.out.find("\t   ERROR: INCORRECT FORMAT IN FILE\n\n"), std::string::npos);
        EXPECT_EQ(r.out.find("Go\n"), std::string::npos);
        EXPECT_FALSE(AnyOutputFile());
        continue;
      }
      EXPECT_NE(r.out.find("it=find(6)\n"), std::string::npos) << r.out;
      const std::vector<testsupport::Code> codes = testsupport::ReadMatrixFile(MFile(p));
      EXPECT_TRUE(testsupport::AllSelfDual(codes));
      for (const testsupport::Code& code : codes) EXPECT_EQ(code.k, c.dimension + 2);
      const int expected = p.distance6 ? c.codes_d6 : c.codes_d4;
      if (expected >= 0) {
        EXPECT_EQ(static_cast<int>(codes.size()), expected);
      }
      // What the menu counted is what the run numbered.
      if (c.name == std::string("a '?' in the rest of a header")) {
        EXPECT_NE(r.out.find("(Total number = 1)"), std::string::npos);
        EXPECT_NE(r.out.find(" 1 RRRreadmat \n  "), std::string::npos);
      }
    }
  }
}

// Numbers that would wrap modulo 2^32 are out of range: 4294967304 is not
// the target 8, 4294967297 is not Start.
TEST(BadInput, NumbersDoNotWrap) {
  foundation::EnterTempDir();
  WriteFile("in", "? 2 4\n1010\n0101\n");
  const Result t = RunMenu(kD6, "2\nin\n3\n4294967304\n\n");
  EXPECT_NE(t.out.find("\nEnter the Main Dimension [3..21]:\nERROR: ENTER CORRECT VALUE!\nPress"),
            std::string::npos)
      << t.out;
  EXPECT_EQ(t.out.find("k= 8"), std::string::npos);
  for (const Program& p : {kD4, kD6}) {
    const Result s = RunMenu(p, "2\nin\n4294967297\n1x\n");
    EXPECT_EQ(s.out.find("Go\n"), std::string::npos) << s.out;
    EXPECT_EQ(s.status, 0);
  }
}

// Names at item 2 are taken whole; what is not a regular file is refused
// at once (a FIFO would block for ever), with its cause.
TEST(BadInput, FileNames) {
  for (const Program& p : {kD4, kD6}) {
    SCOPED_TRACE(p.path);
    foundation::EnterTempDir();
    WriteFile("my file", "? 2 4\n1010\n0101\n");
    WriteFile("my", "? 2 4\n1100\n0011\n");  // what a cut name would find
    const Result r = RunMenu(p, StartScript(p, "my file", 4));
    EXPECT_NE(r.out.find("Now the input file is: \"my file\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("it=find(6)"), std::string::npos);
    EXPECT_TRUE(testsupport::AllSelfDual(testsupport::ReadMatrixFile(MFile(p))));
    EXPECT_EQ(r.err.find("Record 1"), std::string::npos) << r.err;  // "my" was not read

    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    ASSERT_EQ(mkdir("dir", 0700), 0);
    for (const char* name : {"fifo", "dir"}) {
      const Result f = RunMenu(p, "2\n" + std::string(name) + "\n\n");
      EXPECT_EQ(f.status, 0);
      EXPECT_NE(f.out.find("\nERROR: \"" + std::string(name) + "\" is not a regular file"),
                std::string::npos)
          << f.out;
    }
    const Result missing = RunMenu(p, "2\nmissing\n\n");
    EXPECT_NE(missing.out.find("\nERROR: FILE NOT FOUND\n"), std::string::npos);
  }
}

// A run never destroys a file: not its input (also through a link), not the
// files of an earlier run when a later output file cannot be created.  A
// file that cannot be written completely (a full disk) is named, and the
// run ends with status 5 without its end mark.
TEST(BadInput, NoRunDestroysAFile) {
  for (const Program& p : {kD4, kD6}) {
    SCOPED_TRACE(p.path);
    const std::string list = "? 2 4\n1010\n0101\n";
    struct Case {
      const char* name;
      std::string input_name;
      std::string link;  // made a link to the input
      std::string blocked;  // made a directory
      int status;
      std::string message;
    };
    const std::vector<Case> cases = {
        {"the input is the M file", MFile(p), "", "", 6, "is the output file \"" + MFile(p)},
        {"through a link", "list", MFile(p), "", 6, "is the output file \"" + MFile(p)},
        {"rr.2 cannot be created", "list", "", "rr.2", 4,
         "the output file \"rr.2\" cannot be created"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      foundation::EnterTempDir();
      WriteFile(c.input_name, list);
      if (!c.link.empty()) {
        ASSERT_EQ(symlink(c.input_name.c_str(), c.link.c_str()), 0);
      }
      if (!c.blocked.empty()) {
        ASSERT_EQ(mkdir(c.blocked.c_str(), 0700), 0);
        WriteFile("1S" + p.suffix, "results of an earlier run\n");
      }
      const Result r = RunMenu(p, StartScript(p, c.input_name, 4));
      EXPECT_EQ(r.status, c.status) << r.out;
      EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
      EXPECT_EQ(r.out.find("it=find(6)"), std::string::npos);
      EXPECT_EQ(ReadFile(c.input_name), list);
      if (!c.blocked.empty()) {
        EXPECT_EQ(ReadFile("1S" + p.suffix), "results of an earlier run\n");
        EXPECT_FALSE(std::filesystem::exists(MFile(p)));  // created, then removed again
      }
    }

    foundation::EnterTempDir();
    WriteFile("list", list);
    ASSERT_EQ(symlink("/dev/full", MFile(p).c_str()), 0);
    const Result full = RunMenu(p, StartScript(p, "list", 4));
    EXPECT_EQ(full.status, 5) << full.out;
    EXPECT_NE(full.out.find("\nERROR: the output file \"" + MFile(p) +
                            "\" could not be written completely"),
              std::string::npos)
        << full.out;
    EXPECT_EQ(full.out.find("it=find(6)"), std::string::npos);
  }
}

}  // namespace
