#include "sdcodes/programs.h"

#include <unistd.h>

#include <cstdlib>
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

std::string FindProgram(const std::string& name) {
  std::vector<std::string> places = {SelfDirectory()};
#ifdef SDCODES_PROGRAM_DIRS
  for (const std::string& d : SplitWords(SDCODES_PROGRAM_DIRS)) places.push_back(d);
#endif
  if (const char* path = std::getenv("PATH")) {
    const std::string all = path;
    for (std::size_t from = 0;;) {
      const std::size_t colon = all.find(':', from);
      places.push_back(all.substr(from, colon - from));
      if (colon == std::string::npos) break;
      from = colon + 1;
    }
  }
  for (const std::string& d : places) {
    if (d.empty()) continue;
    const fs::path p = fs::path(d) / name;
    std::error_code error;
    if (access(p.c_str(), X_OK) == 0 && fs::is_regular_file(p, error)) return p.string();
  }
  return "";
}

std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

}  // namespace sdcodes
