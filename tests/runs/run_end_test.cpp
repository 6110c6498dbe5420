// Whole runs of the console programs: the summary after the report and its
// verdict, the progress line on a terminal, and interruption by a signal,
// after which the files are read back with the programs' own reader.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "large/large.h"
#include "large/mass.h"
#include "run/generator_state.h"
#include "run/input_file.h"

using namespace sdcodes;

namespace {

const std::string kD4 = std::string(SDCODES_BINARY_DIR) + "/sdcodes-interactive-d4";
const std::string kD6 = std::string(SDCODES_BINARY_DIR) + "/sdcodes-interactive-d6";

std::string ReadText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string NewDir() {
  char pattern[] = "/tmp/sdcodes-runs-XXXXXX";
  return mkdtemp(pattern);
}

// Runs a program to its end in dir, standard input from the text, standard
// output through a pipe into stdout.txt.
std::string RunThroughPipe(const std::string& exe, const std::string& dir,
                           const std::string& input, int* status = nullptr) {
  WriteText(dir + "/stdin.txt", input);
  const std::string cmd = "cd '" + dir + "' && '" + exe +
                          "' < stdin.txt 2> stderr.txt | cat > stdout.txt";
  const int raw = std::system(cmd.c_str());
  if (status != nullptr) *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return ReadText(dir + "/stdout.txt");
}

// The value after "label" up to the end of its line.
std::string After(const std::string& text, const std::string& label) {
  const std::size_t p = text.find(label);
  if (p == std::string::npos) return "";
  const std::size_t b = p + label.size();
  return text.substr(b, text.find('\n', b) - b);
}

std::string LastLine(const std::string& text) {
  if (text.empty()) return "";
  const std::size_t end = text.back() == '\n' ? text.size() - 1 : text.size();
  const std::size_t start = text.rfind('\n', end - 1);
  return text.substr(start == std::string::npos ? 0 : start + 1,
                     end - (start == std::string::npos ? 0 : start + 1));
}

std::string Digits(const Large& a) {
  std::string t;
  for (int i = 0; i < a.length; ++i) t += static_cast<char>('0' + a.digits[i]);
  return t;
}

// The complete list of self-dual codes of length 2t made by the distance-6
// program (its own tests prove it complete), as a file in dir.
std::string MakeList(const std::string& dir, int t) {
  const std::string work = NewDir();
  WriteText(work + "/4_2", "? 2 4\n1010\n0101\n");
  RunThroughPipe(kD6, work, "3\n" + std::to_string(t) + "\n1\n");
  const std::string path = dir + "/L" + std::to_string(2 * t);
  std::filesystem::copy_file(work + "/1M.txt", path);
  std::filesystem::remove_all(work);
  return path;
}

// ---- Verdicts ------------------------------------------------------------

TEST(Verdict, CompleteDistance6RunToLength24) {
  const std::string dir = NewDir();
  WriteText(dir + "/4_2", "? 2 4\n1010\n0101\n");
  int status = -1;
  const std::string out = RunThroughPipe(kD6, dir, "3\n12\n1\n", &status);
  EXPECT_EQ(status, 0);
  const std::size_t end = out.find("it=find(6)\n");
  ASSERT_NE(end, std::string::npos);
  const std::string summary = out.substr(end);
  EXPECT_EQ(After(summary, "input codes processed: "),
            "1 of 1 in the file (interval 1 of 1: records 1 to 1)");
  EXPECT_EQ(After(summary, "codes found: "), "55");
  EXPECT_EQ(After(summary, "found mass: "), "175839325399521444375");
  EXPECT_EQ(After(summary, "expected mass: "), "175839325399521444375");
  EXPECT_EQ(LastLine(out), "verdict: complete");
  EXPECT_EQ(ReadText(dir + "/stderr.txt"), "");  // no progress line was due
  std::filesystem::remove_all(dir);
}

// The distance-4 program on all codes of length 24: the 155 codes of
// minimum distance 4 of length 28 meet M4(28).  Half the input is partial,
// and what it found plus what it misses is M4(28).
TEST(Verdict, Distance4CompleteAndPartialByTheWeight4Sum) {
  const std::string dir = NewDir();
  const std::string list = MakeList(dir, 12);
  std::filesystem::copy_file(list, dir + "/in");
  const std::string out = RunThroughPipe(kD4, dir, "2\nin\n1\n");
  EXPECT_EQ(After(out, "codes found: "), "155");
  Large m4{};
  MassWeight4Pairs(28, m4);
  EXPECT_EQ(After(out, "expected mass: "), Digits(m4));
  EXPECT_EQ(After(out, "found mass: "), Digits(m4));
  Large all{};
  MassNoWeight2(28, all);
  EXPECT_EQ(After(out, "N>=4(28): "), Digits(all));
  EXPECT_EQ(LastLine(out), "verdict: complete");

  const std::string half = RunThroughPipe(kD4, dir, "2\nin\n3\n28\n4\n1\n1\n");
  EXPECT_EQ(After(half, "input codes processed: "),
            "28 of 55 in the file (interval 1 of 2: records 1 to 28)");
  Large found{}, missing{};
  StrToNum(found, After(half, "found mass: ").c_str());
  StrToNum(missing, After(half, "missing mass: ").c_str());
  AddLarge(found, missing);
  EXPECT_EQ(Digits(found), Digits(m4));
  EXPECT_EQ(LastLine(half), "verdict: partial");
  std::filesystem::remove_all(dir);
}

// ---- Interruption ----------------------------------------------------------

struct Child {
  pid_t pid = -1;
  int status = -1;  // exit status once ended
  bool ended = false;
};

// Starts exe in dir: standard input from the text, standard output into
// stdout.txt, standard error to stderr_fd (or stderr.txt when -1).
Child Start(const std::string& exe, const std::string& dir, const std::string& input,
            int stderr_fd = -1) {
  WriteText(dir + "/stdin.txt", input);
  Child c;
  c.pid = fork();
  if (c.pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(120);
    const int in = open("stdin.txt", O_RDONLY);
    const int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = stderr_fd >= 0 ? stderr_fd
                                   : open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0) _exit(121);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    _exit(122);
  }
  return c;
}

void Reap(Child& c, int options) {
  if (c.ended) return;
  int raw = 0;
  if (waitpid(c.pid, &raw, options) == c.pid) {
    c.ended = true;
    c.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
}

// Waits until ready() holds while the child still runs; false when the
// child ended first.
template <class Ready>
bool WaitWhileRunning(Child& c, Ready ready) {
  for (;;) {
    if (ready()) return true;
    Reap(c, WNOHANG);
    if (c.ended) return false;
    usleep(2000);
  }
}

// The records of an M file as the programs' reader reads them: "k n" and
// the rows; every record must be whole.
std::vector<std::string> ReadRecords(const std::string& path) {
  std::vector<std::string> records;
  std::FILE* in = std::fopen(path.c_str(), "r");
  if (in == nullptr) return records;
  RecordScan scan = StartScan(in, RecordRules{1, 21});
  GeneratorMatrix m{};
  RecordStatus status;
  while (NextRecord(scan, m, status)) {
    EXPECT_EQ(status, RecordStatus::kComplete) << path << " record " << scan.records;
    std::string r = std::to_string(m.k) + " " + std::to_string(m.n) + "\n";
    for (int i = 0; i < m.k; ++i) {
      for (int j = 0; j < m.n; ++j) r += static_cast<char>('0' + m.entries[i][j]);
      r += "\n";
    }
    records.push_back(r);
  }
  std::fclose(in);
  return records;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// One long input code (the [4,2] code to length 34), stopped once it has
// written records: everything of the code is dropped, the files are valid
// and empty, the sums are 0, the exit status is 128 + SIGINT.
TEST(Interruption, AnInterruptedCodeLeavesNothingHalfWritten) {
  const std::string dir = NewDir();
  WriteText(dir + "/4_2", "? 2 4\n1010\n0101\n");
  Child c = Start(kD6, dir, "3\n17\n1\n");
  // The S file has data on disk once the stream has flushed a buffer of
  // records: the code has written output when the signal comes.
  ASSERT_TRUE(WaitWhileRunning(c, [&] {
    std::error_code e;
    return std::filesystem::file_size(dir + "/1S.txt", e) > 0 && !e;
  })) << "the run ended before it could be interrupted";
  kill(c.pid, SIGINT);
  Reap(c, 0);
  EXPECT_EQ(c.status, 128 + SIGINT);
  EXPECT_EQ(ReadText(dir + "/1M.txt"), "END \n");
  EXPECT_EQ(ReadText(dir + "/1S.txt"), "END \n");
  EXPECT_EQ(ReadText(dir + "/1R.txt"), "0\n0 \n0 \n0 \n0 \nEND \n");
  EXPECT_EQ(ReadText(dir + "/1Mas.txt").rfind("\n\n0\n0\n0\n0\n0\n \n mass product right 2 = ", 0),
            0u);
  const std::string out = ReadText(dir + "/stdout.txt");
  EXPECT_NE(out.find("\nit=find(6)\n\nsummary of the run\n"), std::string::npos) << out;
  EXPECT_EQ(After(out, "codes found: "), "0");
  EXPECT_EQ(After(out, "stopped by signal "), "2; first input code not finished: record 1");
  EXPECT_EQ(LastLine(out), "verdict: interrupted");
  std::filesystem::remove_all(dir);
}

// Many input codes (the distance-4 program on the codes of length 28),
// stopped after a few: the files hold exactly what a run over the finished
// codes alone writes, and the summary counts exactly those codes.
TEST(Interruption, FilesEqualARunOverTheFinishedCodes) {
  const std::string dir = NewDir();
  const std::string list = MakeList(dir, 14);
  const std::string cut = dir + "/cut", whole = dir + "/ref";
  std::filesystem::create_directory(cut);
  std::filesystem::create_directory(whole);
  std::filesystem::copy_file(list, cut + "/in");
  std::filesystem::copy_file(list, whole + "/in");
  Child c = Start(kD4, cut, "2\nin\n1\n");
  ASSERT_TRUE(WaitWhileRunning(c, [&] {
    return ReadText(cut + "/stdout.txt").find(" 3 RRRreadmat") != std::string::npos;
  })) << "the run ended before it could be interrupted";
  kill(c.pid, SIGTERM);
  Reap(c, 0);
  EXPECT_EQ(c.status, 128 + SIGTERM);
  const std::string out = ReadText(cut + "/stdout.txt");
  EXPECT_EQ(LastLine(out), "verdict: interrupted");
  const std::string stop = After(out, "first input code not finished: record ");
  ASSERT_FALSE(stop.empty()) << out;
  const int first_unfinished = std::stoi(stop);
  ASSERT_GE(first_unfinished, 3);
  EXPECT_EQ(After(out, "input codes processed: ").rfind(std::to_string(first_unfinished - 1) +
                                                            " of 261 in the file",
                                                        0),
            0u);

  // The same program over records 1 .. first_unfinished - 1 only.
  RunThroughPipe(kD4, whole,
                 "2\nin\n3\n" + std::to_string(first_unfinished - 1) + "\n1\n");
  for (const char* name : {"1S_d4.txt", "1R_d4.txt", "1Mas_d4.txt"}) {
    EXPECT_EQ(ReadText(cut + "/" + name), ReadText(whole + "/" + name)) << name;
  }
  const std::vector<std::string> records = ReadRecords(cut + "/1M_d4.txt");
  EXPECT_EQ(records, ReadRecords(whole + "/1M_d4.txt"));
  EXPECT_TRUE(EndsWith(ReadText(cut + "/1M_d4.txt"), "END \n"));
  EXPECT_EQ(After(out, "codes found: "), std::to_string(records.size()));
  std::filesystem::remove_all(dir);
}

// ---- Progress ----------------------------------------------------------------

// On a terminal the progress line is rewritten in place on standard error
// (never on standard output) and cleared at the end.
TEST(Progress, ATerminalLineOnStandardErrorOnly) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  const std::string dir = NewDir();
  WriteText(dir + "/4_2", "? 2 4\n1010\n0101\n");
  unsetenv("SDCODES_PROGRESS");
  Child c = Start(kD6, dir, "3\n17\n1\n", slave);
  close(slave);
  std::string err;
  fcntl(master, F_SETFL, O_NONBLOCK);
  auto drain = [&] {
    char buffer[4096];
    ssize_t got;
    while ((got = read(master, buffer, sizeof buffer)) > 0) err.append(buffer, static_cast<std::size_t>(got));
  };
  ASSERT_TRUE(WaitWhileRunning(c, [&] {
    drain();
    return err.find("\rprogress: input codes 0 of 1 done, ") != std::string::npos;
  })) << err;
  kill(c.pid, SIGINT);
  Reap(c, 0);
  drain();
  close(master);
  EXPECT_EQ(c.status, 128 + SIGINT);
  EXPECT_NE(err.find(" extensions tested, "), std::string::npos) << err;
  EXPECT_TRUE(EndsWith(err, "\r\033[K")) << err;
  EXPECT_EQ(ReadText(dir + "/stdout.txt").find("progress:"), std::string::npos);
  std::filesystem::remove_all(dir);
}

}  // namespace

// Diagnostics of the reader would wait for a key: standard input is
// /dev/null in this test process.
static const bool kStdinIsNull = std::freopen("/dev/null", "r", stdin) != nullptr;
