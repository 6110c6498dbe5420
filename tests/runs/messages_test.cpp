// What the console programs say when a run cannot do what was asked: an
// input without a usable record ends with exit status 7 and a message, a
// number out of range is not called "not a number", a refused file is not
// left at "FILE NOT FOUND" alone, and the About item shows something.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/run_program.h"

using namespace sdcodes;
using testsupport::ProgramResult;
using testsupport::RunProgram;
using testsupport::WriteWhole;

namespace {

const std::string kD4 = std::string(SDCODES_BINARY_DIR) + "/sdcodes-interactive-d4";
const std::string kD6 = std::string(SDCODES_BINARY_DIR) + "/sdcodes-interactive-d6";

std::string NewDir() {
  char pattern[] = "/tmp/sdcodes-messages-XXXXXX";
  return mkdtemp(pattern);
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Files in which no '?' begins a record: nothing can be classified, and a
// script must see that in the exit status (7, as `sdcodes run` answers).
TEST(Messages, AnInputWithoutARecordEndsWithStatus7) {
  const std::string dir = NewDir();
  struct Input {
    const char* name;
    std::string text;
  };
  const Input inputs[] = {
      {"empty", ""},
      {"nul", std::string(1 << 16, '\0')},
      {"text", "no records here\n"},
  };
  for (const Input& in : inputs) {
    WriteWhole(dir + "/" + in.name, in.text);
    for (const std::string& exe : {kD4, kD6}) {
      SCOPED_TRACE(std::string(in.name) + " " + exe);
      const ProgramResult flags = RunProgram({exe, "--input", in.name}, dir);
      EXPECT_EQ(flags.status, 7);
      EXPECT_TRUE(Has(flags.err, "holds no usable record")) << flags.err;
    }
    // The menu shows 0 matrices and Start runs over nothing; the end of the
    // run says so and exits 7 (the two key presses come from the pipe).
    SCOPED_TRACE(std::string(in.name) + " menu");
    const ProgramResult menu =
        RunProgram({kD6}, dir, std::string("2\n") + in.name + "\n3\n4\n1\nxy");
    EXPECT_EQ(menu.status, 7);
    EXPECT_TRUE(Has(menu.out, "verdict: partial")) << menu.out;
    EXPECT_TRUE(Has(menu.err, "holds no usable record")) << menu.err;
    // Nobody at a terminal: no announcement of the key presses.
    EXPECT_FALSE(Has(menu.err, "Press two keys")) << menu.err;
  }
  std::filesystem::remove_all(dir);
}

// A refused record is named with the row and column of its fault, and a
// byte that cannot be shown is given by its value, never written raw.
TEST(Messages, ARefusedRowIsNamedWithItsColumn) {
  const std::string dir = NewDir();
  struct Case {
    const char* name;
    std::string text;
    const char* says;
  };
  const Case cases[] = {
      {"long", "? 2 4\n10101\n0101\n",
       "Record 1 is refused: row 1 has more than its 4 entries: '1' (byte 49) in column 5"},
      {"trailing", "? 2 4\n1010 x\n0101\n", "row 1 has more than its 4 entries: 'x' (byte 120) in column 6"},
      {"escape", "? 2 4\n1010\n\x1b[0m\n", "Record 1 is refused: row 2 holds byte 27 in column 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteWhole(dir + "/" + c.name, c.text);
    const ProgramResult r = RunProgram({kD6, "--input", c.name, "--target", "4"}, dir);
    EXPECT_EQ(r.status, 7);
    EXPECT_TRUE(Has(r.err, c.says)) << r.err;
    EXPECT_FALSE(Has(r.err, "\x1b")) << r.err;
  }
  std::filesystem::remove_all(dir);
}

// Values of the flags: a number out of range is refused as out of range,
// text that is no number as no number.
TEST(Messages, OutOfRangeIsNotNotANumber) {
  const std::string dir = NewDir();
  WriteWhole(dir + "/4_2", "? 2 4\n1010\n0101\n");
  struct Case {
    std::vector<std::string> flags;
    const char* says;
  };
  const Case cases[] = {
      {{"--target", "4294967304"}, "--target must be between 3 and 21"},
      {{"--target", "22"}, "--target must be between 3 and 21"},
      {{"--target", "-4294967304"}, "--target must be between 3 and 21"},
      {{"--target", "1e3"}, "--target 1e3 is not a number"},
      {{"--target", "8 "}, "--target 8  is not a number"},
      {{"--interval-size", "99999999999"}, "--interval-size must be between 1 and 1"},
      {{"--interval-size", "ten"}, "--interval-size ten is not a number"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {kD6, "--input", "4_2"};
    argv.insert(argv.end(), c.flags.begin(), c.flags.end());
    SCOPED_TRACE(c.flags[0] + " " + c.flags[1]);
    const ProgramResult r = RunProgram(argv, dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(Has(r.err, c.says)) << r.err;
  }
  std::filesystem::remove_all(dir);
}

// The menu keeps its texts and adds what they leave out.
TEST(Messages, TheMenuSaysWhyAFileIsNotUsedAndWhatItIs) {
  const std::string dir = NewDir();
  WriteWhole(dir + "/refused", "? 2 4\n1010\n1010\n");
  // Item 2 with a file whose only record is refused, one more display,
  // then Exit.
  const ProgramResult refused = RunProgram({kD6}, dir, "2\nrefused\n\n8\n");
  EXPECT_TRUE(Has(refused.out, "\t   ERROR: FILE NOT FOUND\n\n")) << refused.out;
  EXPECT_TRUE(Has(refused.err, "\"refused\" exists, but none of its records can be used"))
      << refused.err;
  // A file that does not exist gets no such note.
  const ProgramResult missing = RunProgram({kD6}, dir, "2\nmissing\nx\n8\n");
  EXPECT_TRUE(Has(missing.out, "\nERROR: FILE NOT FOUND\n")) << missing.out;
  EXPECT_FALSE(Has(missing.err, "exists")) << missing.err;
  // About: the title on standard output as ever, the program's name and
  // what it does on standard error.
  for (const auto& [exe, about] : {std::pair{kD4, "6\nx7\n"}, std::pair{kD6, "7\nx8\n"}}) {
    SCOPED_TRACE(exe);
    const ProgramResult r = RunProgram({exe}, dir, about);
    EXPECT_TRUE(Has(r.out, "\n\n=====About======\n\n\nPress <ENTER> to continue\n")) << r.out;
    EXPECT_TRUE(Has(r.err, std::string(exe.substr(exe.rfind('/') + 1)) + " ")) << r.err;
    EXPECT_TRUE(Has(r.err, "canonical augmentation")) << r.err;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
