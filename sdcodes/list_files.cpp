#include "sdcodes/list_files.h"

#include <cstdio>
#include <filesystem>

#include "run/exit_status.h"

int ReadListFiles(const std::vector<std::string>& files, const char* command, CodeList& list) {
  for (const std::string& path : files) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec) || !ReadCodeFile(path, list)) {
      std::fprintf(stderr, "sdcodes %s: cannot read \"%s\" (missing, not a file or unreadable)\n",
                   command, path.c_str());
      return kExitInputUnreadable;
    }
  }
  return kExitSuccess;
}
