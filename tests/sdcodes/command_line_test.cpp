// The command line: help, version and usage errors.
#include <gtest/gtest.h>

#include "run/exit_status.h"
#include "tests/sdcodes/program.h"

using namespace sdcodes;

namespace {

using namespace sdtest;

TEST(CommandLine, HelpVersionAndUsageErrors) {
  const std::string dir = TempDir("cli");
  const Outcome help = RunSdcodes(dir, "--help");
  EXPECT_EQ(help.status, kExitSuccess);
  for (const char* sub : {"check", "merge", "export"})
    EXPECT_NE(help.out.find(sub), std::string::npos) << sub;
  // Each subcommand must answer --help by itself, without input files, and name itself in the
  // text.
  for (const char* sub : {"check", "merge", "export"}) {
    const Outcome h = RunSdcodes(dir, std::string(sub) + " --help");
    EXPECT_EQ(h.status, kExitSuccess) << sub;
    EXPECT_NE(h.out.find(sub), std::string::npos) << sub;
  }
  const Outcome version = RunSdcodes(dir, "--version");
  EXPECT_EQ(version.status, kExitSuccess);
  // An exact comparison: the version line and its newline are the whole output.
  EXPECT_EQ(version.out, "sdcodes " SDCODES_VERSION_TEXT "\n");
  // No subcommand at all, an unknown one and an unknown option of a known one all end with the
  // usage status.
  EXPECT_EQ(RunSdcodes(dir, "").status, kExitUsage);
  EXPECT_EQ(RunSdcodes(dir, "frobnicate").status, kExitUsage);
  EXPECT_EQ(RunSdcodes(dir, "check --no-such-option x").status, kExitUsage);
  RemoveDir(dir);
}

}  // namespace
