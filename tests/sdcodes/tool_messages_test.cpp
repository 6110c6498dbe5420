// What `sdcodes` answers to requests it cannot carry out: each refusal names
// what was wrong in the user's terms (no internal tables, no silent choice).
#include <gtest/gtest.h>

#include <string>

#include "tests/sdcodes/program.h"

using namespace sdcodes;

namespace {

TEST(ToolMessages, RefusalsSayWhatWasAskedAndWhy) {
  const std::string dir = sdtest::TempDir("tool_messages");
  sdtest::WriteText(dir + "/l4", "? 2 4 2 1 8\n1010\n0101\n2 1 0 0 \nEND \n");
  sdtest::WriteText(dir + "/l6", "? 3 6 2 1 48\n100111\n010111\n001111\n0 3 0 0 \nEND \n");
  sdtest::WriteText(dir + "/in", "? 2 4\n1010\n0101\n");
  struct Case {
    const char* args;
    int status;
    const char* says;  // on standard error
  };
  const Case cases[] = {
      {"export --format xml l4", 2, "--format: xml is not gap, magma, sage or json"},
      {"check -q l4 l6", 21, "different lengths (l4 length 4, l6 length 6)"},
      {"merge -o out l4 l6", 21, "length 6 in a list of length 4"},
      {"run --distance 4 --target 14 --input in rd", 2,
       "--target 14 cannot be met: distance 4 always extends by two dimensions, here to "
       "the file's dimension + 2 = 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const sdtest::Outcome o = sdtest::RunSdcodes(dir, c.args);
    EXPECT_EQ(o.status, c.status);
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
  }
  // Upper case is the same format.
  EXPECT_EQ(sdtest::RunSdcodes(dir, "export --format JSON l4").status, 0);
  sdtest::RemoveDir(dir);
}

}  // namespace
