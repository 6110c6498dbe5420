// mpirun reports how the run ended, under Open MPI and under MPICH: 0 for a
// run that reached its end, the cause's status for an abandoned one (here a
// missing configuration file, and an input that is no usable matrix), and
// the worker's status when only a worker fails (no log, a full disk).
#include <gtest/gtest.h>

#include "run/exit_status.h"
#include "tests/mpi/mpi_harness.h"
#include "tests/support/codes.h"

using namespace sdcodes;

namespace {

using namespace mpitest;

struct Launcher {
  const char* name;
  std::string program;
  std::string prefix;  // the launcher command without "-np"
};

// The time limit and the sanitizer settings of the harness, with either
// launcher.
std::string Prefix(const std::string& launcher) {
  const std::string& open_mpi = LauncherPrefix();
  const std::size_t at = open_mpi.find(SDCODES_MPIEXEC);
  return open_mpi.substr(0, at) + launcher;
}

int Run(const Launcher& l, int ranks, const std::string& dir, std::string& output) {
  const std::string out = dir + "/launcher.out";
  const std::string command = "cd '" + dir + "' && " + l.prefix + " -np " +
                              std::to_string(ranks) + " '" + l.program + "' < /dev/null > '" +
                              out + "' 2>&1";
  const int raw = std::system(command.c_str());
  output = ReadText(out);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

void CheckLauncher(const Launcher& l) {
  SCOPED_TRACE(l.name);
  const std::string input = testsupport::MatrixRecord(
      testsupport::Power(testsupport::RepetitionI2(), 4));
  const std::string config_tail = "in\n5\n1000\n1\n1\n";
  std::string output;
  {
    TempDir dir;  // no configuration file
    EXPECT_EQ(Run(l, 3, dir.path(), output), kExitMpiConfigMissing) << output;
  }
  {
    TempDir dir;
    WriteText(dir / "menuMPI6", dir.path() + "/\n" + config_tail);
    WriteText(dir / "in", "? 2 4\n1011\n0101\n");
    EXPECT_EQ(Run(l, 2, dir.path(), output), kExitBadInput) << output;
  }
  {
    TempDir dir;
    WriteText(dir / "menuMPI6", dir.path() + "/\n" + config_tail);
    WriteText(dir / "in", input);
    EXPECT_EQ(Run(l, 2, dir.path(), output), kExitSuccess) << output;
    EXPECT_FALSE(MRecords(dir / "cpu1_i1M.txt").empty());
    // Only the worker fails: a directory stands where its log would be.
    std::filesystem::remove(dir / "cpu1_my_console.txt");
    std::filesystem::create_directory(dir / "cpu1_my_console.txt");
    EXPECT_EQ(Run(l, 2, dir.path(), output), kExitMpiLogCreate) << output;
    // A full disk under the worker's M file.
    std::filesystem::remove(dir / "cpu1_my_console.txt");
    std::filesystem::remove(dir / "cpu1_i1M.txt");
    std::filesystem::create_symlink("/dev/full", dir / "cpu1_i1M.txt");
    EXPECT_EQ(Run(l, 2, dir.path(), output), kExitOutputWrite) << output;
    EXPECT_NE(output.find("cpu1_i1M.txt\" could not be written completely"), std::string::npos)
        << output;
    // The master's summary does not read as complete: the worker's file failed.
    EXPECT_NE(output.find("output file not written completely: one of another process"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("\nverdict: failed\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("verdict: complete"), std::string::npos) << output;
  }
}

TEST(MpiExitStatus, OpenMpi) {
  CheckLauncher(Launcher{"default launcher", SDCODES_MPI_PROGRAM, LauncherPrefix()});
}

TEST(MpiExitStatus, Mpich) {
  const std::string program = SDCODES_MPICH_PROGRAM;
  if (program.empty()) GTEST_SKIP() << "MPICH (mpicc.mpich, mpirun.mpich) is not installed";
  CheckLauncher(Launcher{"MPICH", program, Prefix(SDCODES_MPICH_MPIEXEC)});
}

}  // namespace
