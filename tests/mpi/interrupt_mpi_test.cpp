// An MPI classification stopped by a signal to mpirun, which passes it on to
// every rank: the worker drops the output of the code it was cutting off,
// the master stops handing out codes, and every file stays whole and valid.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "large/large.h"
#include "run/progress.h"
#include "large/mass.h"
#include "tests/mpi/mpi_harness.h"

using namespace sdcodes;

namespace {

using namespace mpitest;

// Starts mpirun itself (no time-limit wrapper, which would pass the signal
// to the whole process group a second time) in dir.
pid_t StartMpirun(const std::string& dir, int ranks, const std::string& program) {
  const std::string& prefix = LauncherPrefix();
  const std::string marker = "timeout -k 5 90 ";
  const std::size_t at = prefix.find(marker);
  const std::string environment = prefix.substr(0, at);
  const std::string launcher = prefix.substr(at + marker.size());
  const std::string command = environment + "exec " + launcher + " -np " +
                              std::to_string(ranks) + " '" + program +
                              "' < /dev/null > mpirun.out 2>&1";
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(120);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(121);
  }
  return pid;
}

TEST(MpiInterruption, TheCodeCutOffLeavesNoOutputAnywhere) {
  if constexpr (!kDistance6) GTEST_SKIP() << "distance-6 program only";
  TempDir dir;
  WriteText(dir / "4_2", "? 2 4\n1010\n0101\n");
  // The one [4,2] code to length 34: a long single input code.
  WriteText(dir / (kDistance6 ? "menuMPI6" : "menuMPI4"),
            ConfigText(Config{dir.path() + "/", "4_2", {"17", "1000", "1", "1"}}));
  const pid_t pid = StartMpirun(dir.path(), 3, SDCODES_MPI_PROGRAM);
  // Wait until the worker with the code has flushed records to its S file.
  int raw = 0;
  bool ended = false;
  for (;;) {
    std::error_code e1, e2;
    const auto s1 = std::filesystem::file_size(dir / "cpu1_i1S.txt", e1);
    const auto s2 = std::filesystem::file_size(dir / "cpu2_i1S.txt", e2);
    if ((!e1 && s1 > 0) || (!e2 && s2 > 0)) break;
    if (waitpid(pid, &raw, WNOHANG) == pid) {
      ended = true;
      break;
    }
    usleep(2000);
  }
  ASSERT_FALSE(ended) << "the run ended before it could be interrupted";
  kill(pid, SIGTERM);
  ASSERT_EQ(waitpid(pid, &raw, 0), pid);
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) != 0) << "an interrupted run is not a success";
  for (int rank = 0; rank < 3; ++rank) {
    const std::string r = std::to_string(rank);
    SCOPED_TRACE("rank " + r);
    EXPECT_EQ(ReadText(dir / ("cpu" + r + "_i1M.txt")), "END \n");
    EXPECT_EQ(ReadText(dir / ("cpu" + r + "_i1S.txt")), "END \n");
    EXPECT_EQ(ReadText(dir / ("cpu" + r + "_i1R.txt")), "0\n0 \n0 \n0 \n0 \nEND \n");
    EXPECT_EQ(ReadMass(dir / ("cpu" + r + "_i1Mas.txt")).sums, std::vector<std::string>(5, "0"));
  }
  const std::string out = ReadText(dir / "mpirun.out");
  const std::string log = ReadText(dir / "cpu0_my_console.txt");
  for (const std::string& text : {out, log}) {
    EXPECT_NE(text.find("\ncodes found: 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("first input code not finished: record 1\nverdict: interrupted\n"),
              std::string::npos)
        << text;
  }
}

// The process of `rank` of a run of program started in dir, found by its
// executable, working directory and the rank its launcher gave it.
pid_t RankProcess(const std::string& dir, const std::string& program, int rank) {
  namespace fs = std::filesystem;
  std::error_code e;
  const fs::path exe = fs::canonical(program, e);
  const fs::path cwd = fs::canonical(dir, e);
  const std::string wanted[2] = {"OMPI_COMM_WORLD_RANK=" + std::to_string(rank),
                                 "PMI_RANK=" + std::to_string(rank)};
  for (const auto& entry : fs::directory_iterator("/proc", e)) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code e1, e2;
    if (fs::read_symlink(entry.path() / "exe", e1) != exe || e1) continue;
    if (fs::read_symlink(entry.path() / "cwd", e2) != cwd || e2) continue;
    const std::string environ = ReadText(entry.path() / "environ");
    std::size_t start = 0;
    while (start < environ.size()) {
      const std::size_t end = environ.find('\0', start);
      const std::string var = environ.substr(start, end - start);
      if (var == wanted[0] || var == wanted[1]) return static_cast<pid_t>(std::stol(name));
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  return -1;
}

// Only one worker receives the signal: it drops the code it was cutting
// off and tells the master, which stops handing out codes.  That worker's S
// file is then the output of whole input codes (those it finished, each as
// a run of the console program over that code alone writes it), and the
// master's sums and summary cover exactly what the workers wrote.
TEST(MpiInterruption, OneStoppedWorkerStopsTheRun) {
  if constexpr (!kDistance6) GTEST_SKIP() << "distance-6 program only";
  TempDir dir;
  WriteText(dir / "4_2", "? 2 4\n1010\n0101\n");
  RunConsoleReference(dir.path(), dir / "4_2", 10, 1000, 1, true);  // the 16 codes of length 20
  std::filesystem::rename(dir / "1M.txt", dir / "L20");
  const int target = 16;
  WriteText(dir / "menuMPI6",
            ConfigText(Config{dir.path() + "/", "L20", {std::to_string(target), "1000", "1", "1"}}));
  const pid_t pid = StartMpirun(dir.path(), 3, SDCODES_MPI_PROGRAM);
  int raw = 0;
  bool ended = false;
  for (;;) {
    std::error_code e;
    const auto size = std::filesystem::file_size(dir / "cpu1_i1S.txt", e);
    if (!e && size > 0) break;
    if (waitpid(pid, &raw, WNOHANG) == pid) {
      ended = true;
      break;
    }
    usleep(2000);
  }
  ASSERT_FALSE(ended) << "the run ended before it could be interrupted";
  const pid_t worker = RankProcess(dir.path(), SDCODES_MPI_PROGRAM, 1);
  ASSERT_GT(worker, 0);
  kill(worker, SIGTERM);
  ASSERT_EQ(waitpid(pid, &raw, 0), pid);
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) != 0);
  const std::string out = ReadText(dir / "mpirun.out");
  EXPECT_NE(out.find("stopped by a worker that received a signal; first input code not finished"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\nverdict: interrupted\n"), std::string::npos);

  // The codes handed to worker 1, in order, from the master's log.
  const std::string log = ReadText(dir / "cpu0_my_console.txt");
  std::vector<int> given;
  const std::string mark = "\n Rank:0 -> sent arr:";
  for (std::size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
    const std::size_t number = at + mark.size();
    const std::size_t to = log.find(" to worker:", number);
    if (log.compare(to + 11, 2, "1 ") == 0) given.push_back(std::stoi(log.substr(number, to - number)));
  }
  ASSERT_FALSE(given.empty());
  // Worker 1's records are those of its first j codes for some j.
  const std::vector<std::string> written = SRecords(dir / "cpu1_i1S.txt");
  std::vector<std::string> whole;
  bool matched = written.empty();
  for (int record : given) {
    if (matched) break;
    TempDir ref;
    RunConsoleReference(ref.path(), dir / "L20", target, 1, record, true);
    for (const std::string& r : SRecords(ref / (std::to_string(record) + "S.txt"))) whole.push_back(r);
    matched = whole == written;
    if (whole.size() >= written.size()) break;
  }
  EXPECT_TRUE(matched) << "worker 1 left the output of a code it did not finish";

  // The master's sums are those of the files the workers wrote.
  std::vector<std::string> all = written;
  for (const std::string& r : SRecords(dir / "cpu2_i1S.txt")) all.push_back(r);
  EXPECT_NE(out.find("\ncodes found: " + std::to_string(all.size()) + "\n"), std::string::npos)
      << out;
  GeneratorState& s = GlobalState();
  FactorialLarge(s, 2 * target);
  Large total{};
  StrToNum(total, "0");
  for (const std::string& r : all) {
    const std::vector<std::string> t = Tokens(r);
    Large order{}, q{}, rem{};
    StrToNum(order, t.back().c_str());
    LargeDivide(s.mass.n_factorial, order, q, rem);
    AddLarge(total, q);
  }
  std::string digits;
  for (int i = 0; i < total.length; ++i) digits += static_cast<char>('0' + total.digits[i]);
  EXPECT_EQ(ReadMass(dir / "cpu0_i1Mas.txt").sums[4], digits);
  EXPECT_NE(out.find("\nfound mass: " + digits + "\n"), std::string::npos);
}

}  // namespace
