// The bad input files of the console programs' table against the
// distance-6 MPI program: the run goes on with exactly the usable records
// (every output record a self-dual code, checked independently), or it is
// abandoned with the reason on standard output and in the log, and the
// cause as mpirun's exit status.
#include <gtest/gtest.h>

#include "run/exit_status.h"
#include "tests/mpi/mpi_harness.h"
#include "tests/support/bad_inputs.h"

using namespace sdcodes;

namespace {

using namespace mpitest;

TEST(MpiBadInput, EveryFileOfTheTable) {
  for (const testsupport::BadInputCase& c : testsupport::BadInputCases()) {
    SCOPED_TRACE(c.name);
    const int dimension = c.mpi_dimension >= 0 ? c.mpi_dimension : c.dimension;
    TempDir dir;
    WriteText(dir / "in", c.file);
    WriteText(dir / "menuMPI6", ConfigText(Config{dir.path() + "/", "in",
                                                  {std::to_string(dimension > 0 ? dimension + 2 : 4), "1000", "1",
                                                   "1"}}));
    const RunResult run = RunMpi(SDCODES_MPI_PROGRAM, 3, dir.path());
    const std::string log = ReadText(dir / "cpu0_my_console.txt");
    if (!c.note.empty()) {
      EXPECT_NE(log.find(c.note), std::string::npos) << log;
    }
    EXPECT_LE(CountOf(log, "Record "), 10);
    if (dimension == 0) {
      EXPECT_EQ(run.status, kExitBadInput) << run.output;
      EXPECT_NE(run.output.find("Proces0: THE INPUT FILE " + dir.path() + "/in HOLDS NO"),
                std::string::npos)
          << run.output;
      EXPECT_FALSE(Exists(dir / "cpu1_i1M.txt"));
      continue;
    }
    EXPECT_EQ(run.status, 0) << run.output;
    std::vector<testsupport::Code> codes;
    for (int rank = 1; rank <= 2; ++rank) {
      const auto part = testsupport::ReadMatrixFile(dir / ("cpu" + std::to_string(rank) + "_i1M.txt"));
      codes.insert(codes.end(), part.begin(), part.end());
    }
    EXPECT_TRUE(testsupport::AllSelfDual(codes));
    for (const testsupport::Code& code : codes) EXPECT_EQ(code.k, dimension + 2);
    if (c.codes_d6 >= 0 && c.mpi_dimension < 0) {
      EXPECT_EQ(static_cast<int>(codes.size()), c.codes_d6);
    }
  }
}

}  // namespace
