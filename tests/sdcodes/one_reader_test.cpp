// One reading of a record: the programs' reader and `sdcodes check` decide
// alike.  Each text below is a whole M file of one record; a program must
// refuse the record exactly when the tool calls the list invalid, so that a
// typing error in an input file can neither slip through a run unnoticed nor
// pass a check that a run would refuse.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "run/input_file.h"
#include "tests/sdcodes/program.h"

using namespace sdcodes;

namespace {

// True when every record of text is one the programs use (and there is one).
bool ProgramsUse(const std::string& text) {
  std::FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  if (in == nullptr) return false;
  RecordScan scan = StartScan(in, kProgramRecordRules);
  GeneratorMatrix m{};
  RecordStatus status;
  bool all_usable = true;
  while (NextRecord(scan, m, status)) all_usable = all_usable && RecordUsable(status);
  std::fclose(in);
  return all_usable && scan.records > 0;
}

struct Case {
  const char* name;
  std::string text;  // the M file
  bool usable;
};

// The [4, 2] code {0000, 1010, 0101, 1111}: A2 = 2, A4 = 1, |Aut| = 8, and
// 4!/8 = 3 = N(4), so its list is complete.
std::string File(const std::string& header, const std::string& rows) {
  return header + "\n" + rows + "2 1 0 0 \nEND \n";
}

TEST(OneReader, ProgramsAndCheckDecideEveryRecordAlike) {
  const std::string h = "? 2 4 2 1 8";
  const Case cases[] = {
      {"well formed", File(h, "1010\n0101\n"), true},
      {"windows line ends", h + "\r\n1010\r\n0101\r\n2 1 0 0 \r\nEND \r\n", true},
      {"blanks after the entries", File(h, "1010 \n0101\t\n"), true},
      {"another basis of the same code", File(h, "1111\n0101\n"), true},
      {"a row with an entry too many", File(h, "10101\n0101\n"), false},
      {"text after a row", File(h, "1010 x\n0101\n"), false},
      {"a short row", File(h, "101\n0101\n"), false},
      {"blanks between the entries", File(h, "1 0 1 0\n0101\n"), false},
      {"a blank before the entries", File(h, " 1010\n0101\n"), false},
      {"a letter among the entries", File(h, "1a10\n0101\n"), false},
      {"a NUL byte among the entries", File(h, std::string("10\0" "0\n0101\n", 10)), false},
      {"an escape sequence as a row", File(h, "\x1b[0m\n0101\n"), false},
      {"dependent rows", File(h, "1010\n1010\n"), false},
      {"rows that are not orthogonal", File(h, "1011\n0101\n"), false},
      {"a length that is not twice the dimension", File("? 2 5 2 1 8", "10100\n01010\n"), false},
      {"a dimension beyond the programs' range", File("? 22 44 2 1 8", ""), false},
      {"a dimension that is not a number", File("? x 4 2 1 8", "1010\n0101\n"), false},
      {"a length with a fraction", File("? 2 4.0 2 1 8", "1010\n0101\n"), false},
      {"cut short by the end of the file", h + "\n1010\n01", false},
  };
  const std::string dir = sdtest::TempDir("one_reader");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ProgramsUse(c.text), c.usable);
    sdtest::WriteText(dir + "/list", c.text);
    const sdtest::Outcome check = sdtest::RunSdcodes(dir, "check -q list");
    EXPECT_EQ(check.status, c.usable ? 0 : 21) << check.out;
  }
  sdtest::RemoveDir(dir);
}

// What is not a list at all: check refuses it at its first line that no
// list can hold (without reading the line whole: memory stays bounded by
// the longest possible record line), and quotes what it found with every
// byte that is not printable escaped, never raw to the terminal.
TEST(OneReader, BinaryFilesAreRefusedAtOnceAndQuotedEscaped) {
  struct Binary {
    const char* name;
    std::string text;
    const char* says;
  };
  const Binary cases[] = {
      {"a megabyte of NUL bytes", std::string(1 << 20, '\0'), "list:1: line 1 is longer than"},
      {"a line of escape sequences", "\x1b[2J\x1b[31mred\n", "\"\\x1b[2J\\x1b[31mred\""},
      {"a header with control bytes", "? 2 4 2 1\x07 8\n1010\n0101\n2 1 0 0 \nEND \n",
       "\"? 2 4 2 1\\x07 8\""},
  };
  const std::string dir = sdtest::TempDir("binary");
  for (const Binary& c : cases) {
    SCOPED_TRACE(c.name);
    sdtest::WriteText(dir + "/list", c.text);
    const sdtest::Outcome check = sdtest::RunSdcodes(dir, "check -q list");
    EXPECT_EQ(check.status, 21);
    EXPECT_NE(check.out.find(c.says), std::string::npos) << check.out;
    for (const char raw : {'\x1b', '\x07', '\0'}) {
      EXPECT_EQ(check.out.find(raw), std::string::npos) << check.out;
    }
  }
  sdtest::RemoveDir(dir);
}

}  // namespace
