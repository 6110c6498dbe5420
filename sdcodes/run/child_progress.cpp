#include "sdcodes/run/child_progress.h"

#include <cstdio>

namespace sdcodes {

namespace {

constexpr const char* kProgressStart = "progress: ";
// A log that grew by more than this since the last look (a chatty MPI log)
// is read from this far before its end: the newest line is there.
constexpr long kLookBack = 1 << 16;

}  // namespace

bool NewProgressLine(ChildProgress& w, std::string& line) {
  std::FILE* in = std::fopen(w.log.c_str(), "rb");
  if (in == nullptr) return false;
  bool found = false;
  if (std::fseek(in, 0, SEEK_END) == 0) {
    const long size = std::ftell(in);
    if (size >= 0 && static_cast<std::uint64_t>(size) < w.offset) w.offset = 0;  // truncated
    if (size > kLookBack && static_cast<std::uint64_t>(size - kLookBack) > w.offset) {
      w.offset = static_cast<std::uint64_t>(size - kLookBack);
      w.partial.clear();
    }
    std::fseek(in, static_cast<long>(w.offset), SEEK_SET);
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
      w.offset += got;
      for (std::size_t i = 0; i < got; ++i) {
        const char c = buffer[i];
        if (c != '\n' && c != '\r') {
          w.partial.push_back(c);
          continue;
        }
        const std::string start = kProgressStart;
        if (w.partial.compare(0, start.size(), start) == 0) {
          line = w.partial.substr(start.size());
          found = true;
        }
        w.partial.clear();
      }
    }
  }
  std::fclose(in);
  return found;
}

}  // namespace sdcodes
