// Small helpers of the foundation tests: a private working directory per
// test, whole-file reads, a stdin that never blocks.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run/generator_state.h"

namespace sdcodes::foundation {

// Key waits of the core read standard input; a test must never wait for a
// person, so standard input is /dev/null from the start.
inline const bool kStdinIsNull = std::freopen("/dev/null", "r", stdin) != nullptr;

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Creates a fresh directory under /tmp and makes it the working directory
// (ctest runs tests in parallel, and the programs write fixed file names).
// The directories are removed when the test process ends.
struct TempDirs {
  std::vector<std::string> paths;
  ~TempDirs() {
    std::error_code ignored;
    std::filesystem::current_path("/", ignored);
    for (const std::string& p : paths) std::filesystem::remove_all(p, ignored);
  }
};

inline std::string EnterTempDir() {
  static TempDirs dirs;
  char pattern[] = "/tmp/sdcodes-foundation-XXXXXX";
  const char* dir = mkdtemp(pattern);
  if (dir == nullptr || chdir(dir) != 0) std::abort();
  dirs.paths.push_back(dir);
  return dir;
}

inline int CountOf(const std::string& text, const std::string& piece) {
  int count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos;
       at = text.find(piece, at + piece.size())) {
    ++count;
  }
  return count;
}

inline std::string Digits(const Large& a) {
  std::string s;
  for (int i = 0; i < a.length; ++i) s += static_cast<char>('0' + a.digits[i]);
  return s;
}

}  // namespace sdcodes::foundation
