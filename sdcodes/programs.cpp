/*
 * Locates the programs that sdcodes starts and turns a forked child into one of them, with its
 * output in a log.
 */
#include "sdcodes/programs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace sdcodes {

namespace {

namespace fs = std::filesystem;

std::string SelfDirectory() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? std::string() : self.parent_path().string();
}

}  // namespace

// The first match wins. Empty entries are skipped: an unreadable link to this executable, or an
// empty piece of PATH, does not mean the current folder.
std::string FindProgram(const std::string& name) {
  std::vector<std::string> places = {SelfDirectory()};
#ifdef SDCODES_PROGRAM_DIRS
  for (const std::string& d : SplitWords(SDCODES_PROGRAM_DIRS)) places.push_back(d);
#endif
  if (const char* path = std::getenv("PATH")) {
    const std::string all = path;
    for (std::size_t from = 0;;) {
      const std::size_t colon = all.find(':', from);
      // For the last piece colon is npos, and substr cuts the huge length to the end of the text.
      places.push_back(all.substr(from, colon - from));
      if (colon == std::string::npos) break;
      from = colon + 1;
    }
  }
  for (const std::string& d : places) {
    if (d.empty()) continue;
    const fs::path p = fs::path(d) / name;
    std::error_code error;
    // Folders can pass the X_OK test too, hence the second condition.
    if (access(p.c_str(), X_OK) == 0 && fs::is_regular_file(p, error)) return p.string();
  }
  return "";
}

void ExecWithLog(const std::vector<std::string>& argv, const std::string& log,
                 int open_failure, const char* who) {
  const int in = open("/dev/null", O_RDONLY);
  const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0) _exit(open_failure);
  dup2(in, 0);
  // Both outputs share one open file and its offset, so they do not overwrite each other.
  dup2(out, 1);
  dup2(out, 2);
  close(in);
  close(out);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  // Standard error is already the log, so the message lands there.
  std::fprintf(stderr, "%s%s: %s\n", who, args[0], std::strerror(errno));
  // _exit leaves the parent's copied stdio buffers and exit handlers alone.
  _exit(127);
}

std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

}  // namespace sdcodes
