// Starting a program of the build from a test: its own working directory,
// its standard input from a text (or an open pipe that never delivers), its
// standard output and error captured, and a time limit (SIGALRM) so that a
// program that waits for a key fails the test instead of blocking it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace sdcodes::testsupport {

struct ProgramResult {
  int status = -1;    // exit status, or 128 + signal
  std::string out;    // standard output
  std::string err;    // standard error
};

inline std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteWhole(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// keep_stdin_open: standard input is a pipe whose writing end stays open
// and silent until the program ends (a terminal nobody types on).
inline ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& cwd,
                                const std::string& input = "", bool keep_stdin_open = false,
                                unsigned time_limit_seconds = 120) {
  const std::string out_path = cwd + "/.stdout";
  const std::string err_path = cwd + "/.stderr";
  int in_pipe[2];
  if (pipe(in_pipe) != 0) std::abort();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(126);
    dup2(in_pipe[0], 0);
    close(in_pipe[0]);
    close(in_pipe[1]);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    close(out);
    close(err);
    alarm(time_limit_seconds);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(in_pipe[0]);
  signal(SIGPIPE, SIG_IGN);
  if (!input.empty()) {
    [[maybe_unused]] ssize_t ignored = write(in_pipe[1], input.data(), input.size());
  }
  if (!keep_stdin_open) close(in_pipe[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (keep_stdin_open) close(in_pipe[1]);
  ProgramResult r;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = ReadWhole(out_path);
  r.err = ReadWhole(err_path);
  std::filesystem::remove(out_path);
  std::filesystem::remove(err_path);
  return r;
}

// A fresh directory under /tmp, removed with the object.
struct ScratchDir {
  std::string path;
  explicit ScratchDir(const char* tag) {
    std::string pattern = std::string("/tmp/sdcodes-") + tag + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

}  // namespace sdcodes::testsupport
