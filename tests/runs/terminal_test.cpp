// The console programs on a terminal: the progress line fits the width of
// the terminal and is cleared before any other output, and the wait for two
// key presses at the end of a run says so.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "run/progress.h"

using namespace sdcodes;

namespace {

const std::string kD6 = std::string(SDCODES_BINARY_DIR) + "/sdcodes-interactive-d6";

// A program whose standard input, output and error are one terminal of the
// given width.
struct OnTerminal {
  pid_t pid = -1;
  int master = -1;
  std::string seen;  // everything the program wrote

  void Drain() {
    char buffer[4096];
    ssize_t got;
    while ((got = read(master, buffer, sizeof buffer)) > 0) {
      seen.append(buffer, static_cast<std::size_t>(got));
    }
  }
  // Reads until done() holds or the time is up; false when it is up.
  bool ReadUntil(const std::function<bool()>& done, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      Drain();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  int Wait() {
    int status = 0;
    for (int i = 0; i < 500 && waitpid(pid, &status, WNOHANG) == 0; ++i) {
      Drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Drain();
    close(master);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
};

OnTerminal Start(const std::vector<std::string>& argv, const std::string& cwd,
                 unsigned short columns) {
  OnTerminal t;
  t.master = posix_openpt(O_RDWR | O_NOCTTY);
  if (t.master < 0 || grantpt(t.master) != 0 || unlockpt(t.master) != 0) return t;
  const std::string slave_name = ptsname(t.master);
  t.pid = fork();
  if (t.pid == 0) {
    setsid();
    const int slave = open(slave_name.c_str(), O_RDWR);
    winsize size{};
    size.ws_row = 24;
    size.ws_col = columns;
    ioctl(slave, TIOCSWINSZ, &size);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    if (slave > 2) close(slave);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    unsetenv("SDCODES_PROGRESS");
    alarm(60);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  fcntl(t.master, F_SETFL, O_NONBLOCK);
  return t;
}

std::string NewDir() {
  char pattern[] = "/tmp/sdcodes-terminal-XXXXXX";
  return mkdtemp(pattern);
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The progress lines of a transcript: each starts at "\rprogress:" and ends
// at the erase to the end of the line; with what follows each.
struct ShownLine {
  std::string text;
  std::string after;  // the next two bytes
};
std::vector<ShownLine> ProgressLines(const std::string& seen) {
  std::vector<ShownLine> lines;
  for (std::size_t p = seen.find("\rprogress:"); p != std::string::npos;
       p = seen.find("\rprogress:", p + 1)) {
    const std::size_t end = seen.find("\033[K", p);
    if (end == std::string::npos) break;
    lines.push_back({seen.substr(p + 1, end - p - 1), seen.substr(end + 3, 2)});
  }
  return lines;
}

// A run on a narrow terminal that also writes its own lines ("Partial
// result: ...") while the progress line is shown: no progress line is
// wider than the terminal, and every one is erased ("\r\033[K") or
// rewritten ("\r") before anything else appears.
TEST(Terminal, TheProgressLineFitsTheWidthAndEndsBeforeOtherOutput) {
  const std::string dir = NewDir();
  WriteText(dir + "/4_2", "? 2 4\n1010\n0101\n");
  for (const unsigned short columns : {48, 72}) {
    SCOPED_TRACE(columns);
    OnTerminal t = Start({kD6, "--input", "4_2", "--target", "17"}, dir, columns);
    ASSERT_GT(t.pid, 0);
    // Progress lines with output of the program after one of them.
    const bool both = t.ReadUntil(
        [&] {
          const std::size_t line = t.seen.find("\rprogress:");
          return line != std::string::npos &&
                 t.seen.find("Partial result:", line) != std::string::npos;
        },
        30);
    kill(t.pid, SIGINT);
    t.Wait();
    ASSERT_TRUE(both) << t.seen;
    const std::vector<ShownLine> lines = ProgressLines(t.seen);
    ASSERT_FALSE(lines.empty());
    for (const ShownLine& l : lines) {
      EXPECT_LT(l.text.size(), columns) << l.text;
      EXPECT_EQ(l.text.rfind("progress: input codes 0 of 1 done", 0), 0u) << l.text;
      EXPECT_TRUE(l.after.empty() || l.after[0] == '\r') << "glued: " << l.text << l.after;
    }
  }
  std::filesystem::remove_all(dir);
}

// A note of the run on standard error (a record refused after the first
// code, whose run showed the line) does not continue the line either.
TEST(Terminal, ANoteDuringTheRunEndsTheProgressLineFirst) {
  const std::string dir = NewDir();
  WriteText(dir + "/in", "? 2 4\n1010\n0101\n? 2 4\n1010\n1010\n");
  OnTerminal t = Start({kD6, "--input", "in", "--target", "15"}, dir, 100);
  ASSERT_GT(t.pid, 0);
  EXPECT_EQ(t.Wait(), 0) << t.seen;
  const std::size_t note = t.seen.find("Record 2 is refused");
  ASSERT_NE(note, std::string::npos) << t.seen;
  const std::vector<ShownLine> lines = ProgressLines(t.seen);
  // A machine fast enough to finish the first code within the first half
  // second shows no line: nothing to check then.
  if (lines.empty()) GTEST_SKIP() << "the first code ran too briefly for a progress line";
  for (const ShownLine& l : lines) {
    EXPECT_TRUE(l.after.empty() || l.after[0] == '\r') << "glued: " << l.text << l.after;
  }
  std::filesystem::remove_all(dir);
}

// The wait for two key presses after the run is announced on standard
// error when a person can answer it (a terminal); see also the tests with
// a pipe, where it is absent.
TEST(Terminal, TheFinalWaitForKeysIsAnnounced) {
  const std::string dir = NewDir();
  WriteText(dir + "/4_2", "? 2 4\n1010\n0101\n");
  OnTerminal t = Start({kD6}, dir, 80);
  ASSERT_GT(t.pid, 0);
  ASSERT_TRUE(t.ReadUntil([&] { return t.seen.find("Choose:") != std::string::npos; }, 20))
      << t.seen;
  // Item 3: target 4 (a run of one step), then Start.
  const char typed[] = "3\n4\n1\n";
  ASSERT_EQ(write(t.master, typed, sizeof typed - 1), static_cast<ssize_t>(sizeof typed - 1));
  ASSERT_TRUE(
      t.ReadUntil([&] { return t.seen.find("Press two keys") != std::string::npos; }, 20))
      << t.seen;
  const std::size_t verdict = t.seen.find("verdict: complete");
  EXPECT_NE(verdict, std::string::npos) << t.seen;
  EXPECT_LT(verdict, t.seen.find("Press two keys"));
  ASSERT_EQ(write(t.master, "xy", 2), 2);
  EXPECT_EQ(t.Wait(), 0) << t.seen;
  std::filesystem::remove_all(dir);
}

// The parts of the line on terminals of several widths: the first part
// always, then what fits in the order of importance, and a cut when even
// the first part is too long.
TEST(Terminal, PartsOfTheProgressLineLeftOutInOrder) {
  const char* const parts[] = {"progress: 3 of 9 done", "5 found", "2:00 elapsed",
                               "about 4:00 left"};
  const int drop[] = {2, 1, 3};
  struct Case {
    int columns;
    const char* line;
  };
  const Case cases[] = {
      {0, "progress: 3 of 9 done, 5 found, 2:00 elapsed, about 4:00 left"},
      {62, "progress: 3 of 9 done, 5 found, 2:00 elapsed, about 4:00 left"},
      {61, "progress: 3 of 9 done, 5 found, about 4:00 left"},
      {48, "progress: 3 of 9 done, 5 found, about 4:00 left"},
      {47, "progress: 3 of 9 done, about 4:00 left"},
      {39, "progress: 3 of 9 done, about 4:00 left"},
      {38, "progress: 3 of 9 done"},
      {11, "progress: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    char out[128];
    FitProgressLine(parts, 4, drop, c.columns, out, sizeof out);
    EXPECT_STREQ(out, c.line);
  }
}

}  // namespace
